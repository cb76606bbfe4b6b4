// Standard output's queue and the writes to both standard streams, for the
// files of src/console: what waits for the next input, each "\n" already as
// the platform ends a line, and every write's failure noted.
#pragma once

#include <cstddef>

// Onto the screen line's record and into the queue; at once to a screen.
void queue_output(const char* data, std::size_t n);
// Into the queue alone, the record left as it is (a redraw).
void queue_bytes(const char* data, std::size_t n);
// To standard error, each "\n" as the platform ends a line, in as few writes
// as it takes; a failure is noted as output_failed tells.
void write_error(const char* data, std::size_t n);
