// MorvaxFeed: being written.
