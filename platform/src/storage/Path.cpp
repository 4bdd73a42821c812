// Path: being written.
