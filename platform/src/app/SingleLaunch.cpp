// SingleLaunch: being written.
