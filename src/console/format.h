// The one formatter, printf-style, into a sink (text_sink.h): %s, %c, %d, %u
// and %X, with the flags "-" and "0", a width and, for %s, a precision ("*"
// for either), and %%. The format's own text is the program's and goes as
// it is; a %s goes through the outside-text filter (outside_text.h) for
// the sink's stream, which passes the program's own words unchanged, so
// that a name from outside is safe wherever it is put.
#pragma once

#include <cstddef>

#include "console/text_sink.h"
#include "platform_facts.h"

void sink_format(TextSink& sink, const char* format, ...) __attribute__((format(printf, 2, 3)));

// On standard output.
void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for a heading: a line end in a %s shows as a mark wherever the
// output goes, so that the heading stays one line.
void print_heading(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One message on standard error, in one write, after whatever standard
// output still holds; its line ends are the format's own.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The system's text for error number error, for a message.
const char* error_text(int error);

// Room for a message: the longest path, each byte shown as a mark of up to
// four, and the words and the error's text around it.
constexpr std::size_t kMessageRoom = 4 * kPathSize + 400;
