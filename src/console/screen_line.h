// The record of the screen line printed since the last line end, for the
// console's own line editing; for the files of src/console.
#pragma once

#include <cstddef>

// Text on its way to standard output: onto the record and into the
// queue; at once to a screen.
void queue_output(const char* data, std::size_t n);
