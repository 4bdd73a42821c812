// Roster: being written.
