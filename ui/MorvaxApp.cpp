// MorvaxApp: being written.
