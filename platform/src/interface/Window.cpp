// Window: being written.
