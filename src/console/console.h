// Console operations used by every screen.
#pragma once

#include "console/terminal.h"

// printf-style text on standard output.
void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One byte to the console, as it is.
void put_char(int c);
// Shows a key as typed (control keys as a mark a terminal can show).
void echo_key(int key);
// Waits for one key without echo; kEndOfInput at the end of input.
int read_key();
// The same, echoing the key.
int read_key_echo();
// On standard error: "message: " (if any), the text of the system error
// number error and a newline; with error 0, the message and the end of its
// line.
void report_error(const char* message, int error);

// Waits for a line of standard input (see terminal_read_line).
std::size_t read_input_line(char* buf, std::size_t cap);
// Sends whatever print has not yet written.
void flush_output();
// Whether a write to standard output or standard error has failed. The
// first failure is reported on standard error (if that still works); the
// run goes on and ends with status 1.
bool output_failed();
