// Application: being written.
