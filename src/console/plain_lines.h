// Reply lines that the program does not edit itself: from a pipe or a file,
// the same on every platform, and from a console that edits them (DOS's).
#pragma once

#include <cstddef>

// Reads at most one line (through its newline) into buf and never reads
// past it, so that keys and lines after it stay for later reads. Returns the
// byte count, 0 once the input has ended.
std::size_t read_plain_line(char* buf, std::size_t cap);

// One line as the console reads and edits it; the byte count, 0 once the
// user has ended the input's lines.
std::size_t read_console_line(char* buf, std::size_t cap);
