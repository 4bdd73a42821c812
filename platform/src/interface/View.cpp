// View: being written.
