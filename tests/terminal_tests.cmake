# kaltomod on a pseudo-terminal: raw keys, reply lines, escape sequences,
# and the terminal's settings after every way a run can end.
kaltomod_add_test(terminal_test E2E SOURCES terminal_test.cpp support/pty.cpp)
