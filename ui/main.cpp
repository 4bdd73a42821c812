// main: being written.
