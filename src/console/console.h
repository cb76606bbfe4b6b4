// Console operations used by every screen.
#pragma once

#include <cstddef>

#include "platform_facts.h"

// Returned by the key reads once standard input has ended.
constexpr int kEndOfInput = -1;

// Sets the console up for the run, and puts it back as it was found (see
// terminal_start, terminal_stop).
void console_start();
void console_stop();

// printf-style text on standard output.
void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One byte to the console, as it is.
void put_char(int c);
// Shows a key as typed; on a screen as one column, so that "\b \b" takes it
// off again (a key that would not show as one column is shown as a mark).
void echo_key(int key);
// Waits for one key without echo; kEndOfInput at the end of input. From a
// keyboard a key is a whole character: a byte up to 0x7F, or a code above
// 0xFF for one of several bytes; cursor and function keys are no keys.
int read_key();
// The same, echoing the key.
int read_key_echo();
// On standard error: "message: " (if any), the text of the system error
// number error and a newline; with error 0, the message and the end of its
// line.
void report_error(const char* message, int error);

// Waits for a line of standard input: from a keyboard, typed, echoed and
// edited here; from a pipe or a file as read_plain_line reads it. Returns
// the byte count, 0 at the end of input; cancelled is set when the user
// ended this one prompt (Ctrl-D on an empty line), while input goes on.
std::size_t read_input_line(char* buf, std::size_t cap, bool& cancelled);
// Sends whatever print has not yet written.
void flush_output();
// Whether a write to standard output or standard error has failed. The
// first failure is reported on standard error (if that still works); the
// run goes on and ends with status 1.
bool output_failed();

// Whether text may be written as UTF-8 (the locale says so): the commands
// then show characters as glyphs.
bool console_utf8();
// Whether this build can write UTF-8 at all is kUtf8Possible: where it
// cannot (DOS), the code for glyphs and wide characters folds away.

// Text from outside the program (a path typed by the user), and the DOS
// text of the driver file: on a screen, bytes that would control it are
// shown as visible marks instead, and with a UTF-8 locale the DOS text's
// bytes 80-FF as the code page 437 characters they are. Elsewhere as is
// (the DOS text's control bytes in caret form).
void put_outside_text(const char* text);
void put_dos_text(const unsigned char* bytes, std::size_t n);

// The console's own line editing: shows the screen line printed so far
// again (after the program was stopped and continued), and its width.
void redraw_line();
int output_column();
// Forgets every key and byte read ahead (for tests and in-memory sessions).
void reset_console_input();
