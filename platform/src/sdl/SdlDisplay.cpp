// SdlDisplay: being written.
