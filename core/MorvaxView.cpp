// MorvaxView: being written.
