// MorvaxInput: being written.
