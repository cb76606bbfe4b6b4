// Text from outside the program (a path, a file name, a name or a line
// typed by the user, a table file's word), and the DOS text of the driver
// file: on a screen, bytes that would control it are shown as visible marks
// instead, and with a UTF-8 locale the DOS text's bytes 80-FF as the code
// page 437 characters they are. Elsewhere as is (the DOS text's control
// bytes in caret form). Each sink is judged by the stream it ends on:
// standard error may show on a screen while standard output goes to a file.
// The formatter's %s comes here (format.h); so do the policies for bytes
// that are not text to the program: the driver's text, a byte meant for a
// printer and a byte of the screen graphics.
#pragma once

#include <cstddef>

#include "console/text_sink.h"

// n bytes of text from outside.
void sink_outside(TextSink& sink, const char* text, std::size_t n);
// The same for text that must stay on one line (a heading, a comment line
// of a table file): its line ends are shown as marks wherever it goes.
void sink_outside_line(TextSink& sink, const char* text, std::size_t n);

// The driver file's own text, on standard output.
void put_driver_text(const unsigned char* bytes, std::size_t n);
// A byte meant for a printer, on standard output: as it is, but on a
// screen, where a control byte would act and a byte that is no character
// there shows nothing, as a mark (caret form, or M- and the byte without
// its top bit).
void put_printer_byte(unsigned char c);
// A screen graphics code drawn as its own byte, in one column whatever the
// stream: as it is, but '?' for a control code (00-1F, 7F), and on a
// screen that could take it as a C1 control for 80-9F too.
void sink_graphics_byte(TextSink& sink, unsigned char c);
