// WindowPort: being written.
