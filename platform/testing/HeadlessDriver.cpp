// HeadlessDriver: being written.
