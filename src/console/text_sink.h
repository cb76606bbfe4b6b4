// Where the program's text goes: a sink. A sink is standard output (through
// its queue), a message on its way to standard error, or a line in memory;
// the formatter (format.h) writes into it. Text from outside goes in
// through the filter of outside_text.h, judged for the stream the sink ends
// on.
#pragma once

#include <cstddef>

enum class SinkTo : unsigned char { kOutput, kError, kLine };

struct TextSink {
  SinkTo to;  // a line ends on standard output
  // kError and kLine: the room, its size (one byte for the terminator) and
  // what it holds. What does not fit is left off.
  char* bytes;
  std::size_t size;
  std::size_t length;
  int columns;  // kLine: the columns so far, a UTF-8 sequence one
  // Text from outside keeps to one line: a heading.
  bool one_line;
};

// Standard output, the one sink of it.
TextSink& output_sink();
// Whether the stream the sink ends on is a screen: how outside text shows.
bool sink_on_screen(const TextSink& sink);
// A line in room, terminated, to be written to standard output.
TextSink line_sink(char* room, std::size_t size);
// A message in room, terminated, for standard error.
TextSink message_sink(char* room, std::size_t size);

// The program's own text, as it is: each byte a column where each_a_column
// (a DOS character, or text that is no UTF-8), else each UTF-8 sequence one.
void sink_bytes(TextSink& sink, const char* text, std::size_t n, bool each_a_column = false);
void sink_text(TextSink& sink, const char* text);
// One byte as one column, whatever its value (a DOS character).
void sink_byte(TextSink& sink, unsigned char byte);
// A byte's two upper-case hex digits, as "%02X" gives them.
void sink_hex_byte(TextSink& sink, unsigned char byte);
// n bytes of c (a field's padding).
void sink_fill(TextSink& sink, char c, std::size_t n);
// On standard output, a line: label, a row of n cells of four columns
// each, then the line end. A cell is two spaces and its byte's two
// upper-case hex digits, as "%4X" gives a byte of 10 or more; only spaces
// for a byte 0. For a grid's rows, built in place in the queue: on DOS a
// format a cell, or a copy of the row, costs more than the digits.
void print_hex_row(const char* label, std::size_t label_length, const unsigned char* bytes,
                   std::size_t n);
// The line on standard output, then end (e.g. "\n"), as they are: what the
// line holds went in through the filter, or is the program's own.
void print_line(const TextSink& line, const char* end);
// The same without the spaces at the line's end.
void print_trimmed_line(TextSink& line, const char* end);
// A line or a message (standard output itself counts no columns): spaces
// up to column (at least one when it already reaches it and is not empty).
void sink_pad(TextSink& sink, int column);
