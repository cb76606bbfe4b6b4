// Small pieces shared by the reports (--show, --export, --apply, the test
// page and screen): a line built in columns, and texts that are safe to
// print whatever the file or command line held.
#pragma once

#include <cstddef>

// A line of at most kLineBytes bytes, counted in columns as a terminal
// shows it (a UTF-8 sequence is one column).
struct ReportLine {
  static constexpr std::size_t kLineBytes = 240;
  char bytes[kLineBytes + 1];
  std::size_t length;
  int columns;
};

void line_start(ReportLine& line);
void line_add(ReportLine& line, const char* text);
// One byte as one column, whatever its value (a raw DOS character).
void line_add_byte(ReportLine& line, unsigned char byte);
void line_add_hex(ReportLine& line, unsigned value);  // two digits, upper case
// Spaces up to column (at least one when the line already reaches it and
// is not empty).
void line_pad(ReportLine& line, int column);
// Prints the line without its trailing spaces, then end (e.g. "\n").
void line_print(const ReportLine& line, const char* end);

// The path as text from outside, on one line: a name given on the command
// line can neither break the heading (a comment line of --export's table
// file) nor drive the terminal.
void print_path(const char* path);

// A host code's character: its UTF-8 glyph when utf8 is set and it has one,
// else its font table name ("" for 7F).
const char* host_char_text(int host_code, bool utf8);
