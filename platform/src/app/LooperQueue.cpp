// LooperQueue: being written.
