// MorvaxWindow: being written.
