// MorvaxDraw: being written.
