// PngWriter: being written.
