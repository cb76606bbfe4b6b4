// An in-memory terminal for unit tests and fuzzing: standard input is a
// string, and what would reach the screen and standard error is collected.
// It may play a keyboard and screen, with pauses in the typing.
#pragma once

#include <cstddef>
#include <string>

// Starts over with this input; nothing read, nothing written yet, a pipe
// and no screen, no pauses, whole writes. (The console above keeps its own
// state, which reset_console starts over.)
void memory_terminal_reset(const std::string& input);
// Everything written to standard output / standard error so far.
const std::string& memory_terminal_output();
const std::string& memory_terminal_errors();
// How much of the input has been taken.
std::size_t memory_terminal_consumed();
// What terminal_locale_utf8 answers (false after start).
void memory_terminal_set_utf8(bool on);
// Input from a keyboard and output to a screen of this many columns.
void memory_terminal_set_keyboard(bool on, int columns = 80);
// Standard error on a screen, and screens that show 80-FF as a code page's
// characters (neither after a reset).
void memory_terminal_set_error_screen(bool on);
void memory_terminal_set_high_bytes_text(bool on);
// Input from a regular file, which gives back what was read beyond a line.
void memory_terminal_set_file(bool on);
// Each write to standard output (fd 1) or standard error (fd 2) moves at
// most this many bytes (0: a write that moves nothing).
void memory_terminal_limit_writes(int fd, std::size_t most);
// How many writes were made to standard output (fd 1) or standard error.
std::size_t memory_terminal_writes(int fd);
// Before the input byte at offset: a pause longer than any wait for the rest
// of a key (kInputTimedOut to a read that waits), or a stop and continue
// (kInputResumed); noticed where the input is a keyboard.
void memory_terminal_add_event(std::size_t offset, int what);
