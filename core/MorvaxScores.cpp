// MorvaxScores: being written.
