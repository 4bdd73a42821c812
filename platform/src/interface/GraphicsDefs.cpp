// GraphicsDefs: being written.
