// Message: being written.
