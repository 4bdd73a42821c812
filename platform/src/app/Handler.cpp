// Handler: being written.
