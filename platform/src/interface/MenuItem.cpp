// MenuItem: being written.
