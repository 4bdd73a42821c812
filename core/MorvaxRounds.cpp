// MorvaxRounds: being written.
