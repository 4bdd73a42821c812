// MenuBar: being written.
