// SdlKeys: being written.
