// What the program writes: to standard output through a queue that waits
// for the next input (output_queue.cpp), with a record of the screen line
// (screen_line.cpp); all of it formatted in one place (text_sink.h).
#pragma once

#include <cstddef>

// printf-style text on standard output (sink_format on output_sink()).
void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text as it is, with no conversion: the quick way for a screen's fixed
// text, in one piece, and for rows a screen builds itself.
void print_text(const char* text);
void print_text(const char* text, std::size_t n);
// One byte to the console, as it is.
void put_char(int c);
// Shows a key as typed; on a screen as one column, so that "\b \b" takes it
// off again (a key that would not show as one column is shown as a mark).
void echo_key(int key);
// After standard output was pointed elsewhere (--output FILE) or back:
// judges again whether it shows on a screen. While it goes to a file the
// caller names (told_by_caller), a failed write to it is not told here but
// left to the caller, with standard_output_error.
void standard_output_moved(bool told_by_caller);
// The error of the first failed write to standard output itself, or 0.
int standard_output_error();
// Sends whatever print has not yet written.
void flush_output();
// Whether a write to standard output or standard error has failed. The
// first failure is reported on standard error (if that still works); the
// run goes on and ends with status 1.
bool output_failed();
// On standard error: "message: " (if any), the text of the system error
// number error and a newline; with error 0, the message and the end of its
// line (send_error).
void report_error(const char* message, int error);

// The console's own line editing: shows the screen line printed so far
// again (after the program was stopped and continued), and its width.
void redraw_line();
int output_column();
