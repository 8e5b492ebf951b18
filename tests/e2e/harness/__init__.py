"""What the end-to-end suites share: the processes they start, the displays and sessions, the
programs under test, the clock's frames and menu as the program itself makes them."""
