// LaunchResources: being written.
