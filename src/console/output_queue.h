// Standard output's queue and the writes to both standard streams: what
// waits to be written, each "\n" already as the platform ends a line, and
// every write's failure noted. Output waits until the program reads a key
// or a line, says something on standard error, makes a call that may take
// long, or ends, or until the queue is full: a screen goes out in one
// write, on a terminal as elsewhere.
#pragma once

#include <cstddef>

// Into the queue, each "\n" as the platform ends a line (screen_line.h's
// queue_output keeps the record of the screen line too).
void queue_bytes(const char* data, std::size_t n);
// Copies data into room of size bytes, each "\n" as CR LF, as far as it
// fits (a line end whole or not at all); moves data and n past what it
// took. The bytes it put.
std::size_t put_crlf(char* room, std::size_t size, const char*& data, std::size_t& n);
// Room for n bytes (no more than the queue holds) at the queue's end, for
// the caller to fill at once with text that has no "\n" in it: a row built
// in place rather than built and then copied.
char* queue_room(std::size_t n);
// Sends whatever the queue holds.
void flush_output();
// To standard error, each "\n" as the platform ends a line, in as few writes
// as it takes; a failure is noted as output_failed tells.
void write_standard_error(const char* data, std::size_t n);

// Whether a write to standard output or standard error has failed. The
// first failure is reported on standard error (if that still works); the
// run goes on and ends with status 1.
bool output_failed();
// After standard output was pointed elsewhere (--output FILE) or back:
// judges again whether it shows on a screen. While it goes to a file the
// caller names (told_by_caller), a failed write to it is not told here but
// left to the caller, with standard_output_error.
void standard_output_moved(bool told_by_caller);
// The error of the first failed write to standard output itself, or 0.
int standard_output_error();
