// OS: being written.
