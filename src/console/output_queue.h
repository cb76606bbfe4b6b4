// Standard output's queue and the writes to both standard streams, for the
// files of src/console: what waits for the next input, each "\n" already as
// the platform ends a line, and every write's failure noted.
#pragma once

#include <cstddef>

// Into the queue, each "\n" as the platform ends a line (screen_line.h's
// queue_output keeps the record of the screen line too).
void queue_bytes(const char* data, std::size_t n);
// To standard error, each "\n" as the platform ends a line, in as few writes
// as it takes; a failure is noted as output_failed tells.
void write_error(const char* data, std::size_t n);
