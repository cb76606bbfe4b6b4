// An in-memory terminal for unit tests and fuzzing: standard input is a
// string, and what would reach the screen and standard error is collected.
#pragma once

#include <string>

// Starts over with this input; nothing read, nothing written yet.
void memory_terminal_reset(const std::string& input);
// Everything written to standard output / standard error so far.
const std::string& memory_terminal_output();
const std::string& memory_terminal_errors();
// How much of the input has been taken.
std::size_t memory_terminal_consumed();
// What terminal_locale_utf8 answers (false after start).
void memory_terminal_set_utf8(bool on);
