// HeadlessDisplay: being written.
