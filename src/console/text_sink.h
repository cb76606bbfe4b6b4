// The one way the program writes text: a sink, and the formatter that
// writes into it. A sink is standard output (through its queue), a message
// for standard error (error_report.h) or a line in memory. Text from outside
// goes into a sink through the filter of outside_text.h, judged for the
// stream the sink ends on.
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
};

// Standard output, the one sink of it.
TextSink& output_sink();
// Whether the stream the sink ends on is a screen: how outside text shows.
bool sink_on_screen(const TextSink& sink);
// A line in room, terminated, to be written to standard output.
TextSink line_sink(char* room, std::size_t size);

// The program's own text, as it is.
void sink_text(TextSink& sink, const char* text);
void sink_bytes(TextSink& sink, const char* text, std::size_t n);
// One byte as one column, whatever its value (a DOS character).
void sink_byte(TextSink& sink, unsigned char byte);
// printf-style: %s, %c, %d, %u and %X, with the flags "-" and "0", a width
// and, for %s, a precision ("*" for either), and %%.
void sink_format(TextSink& sink, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A line: spaces up to column (at least one when the line already reaches
// it and is not empty).
void sink_pad(TextSink& sink, int column);

// The two upper-case hex digits of byte (0..FF) into out[0] and out[1], as
// "%02X" gives them: for a row built whole.
void hex_byte_text(unsigned byte, char* out);
