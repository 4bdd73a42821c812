// Alert: being written.
