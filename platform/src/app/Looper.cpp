// Looper: being written.
