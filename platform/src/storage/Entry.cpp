// Entry: being written.
