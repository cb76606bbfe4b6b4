// The record of the screen line printed since the last line end, for the
// console's own line editing; for the files of src/console.
#pragma once

#include <cstddef>

// Keeps the record up to date with text on its way to standard output.
void note_shown(const char* data, std::size_t n);
