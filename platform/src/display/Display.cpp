// Display: being written.
