// FontEngine: being written.
