# kaltomod on a pseudo-terminal: raw keys, reply lines, escape sequences,
# and the terminal's settings after every way a run can end.
kaltomod_add_test(terminal_test E2E SOURCES terminal_test.cpp support/pty.cpp)

# The key decoder and line editor, on the in-memory terminal.
kaltomod_add_test(line_editor_test SOURCES line_editor_test.cpp
  LIBS kaltomod_memory_terminal kaltomod_screens)

# kaltomod in tmux, read back from its screen.
kaltomod_add_test(screen_test E2E SOURCES screen_test.cpp support/tmux.cpp)
