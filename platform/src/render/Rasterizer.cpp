// Rasterizer: being written.
