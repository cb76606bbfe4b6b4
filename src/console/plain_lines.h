// Reply lines from a pipe or a file, the same on every platform.
#pragma once

#include <cstddef>

// Reads at most one line (through its newline) into buf and never reads
// past it, so that keys and lines after it stay for later reads. Returns the
// byte count, 0 once the input has ended.
std::size_t read_plain_line(char* buf, std::size_t cap);
