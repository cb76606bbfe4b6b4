// The table text format that --export writes and --apply reads, one entry a
// line: "printer HH PP" gives host code HH (20-9F) the printer code PP,
// "graphics N CC" gives screen graphics item N (0-9) the code CC. Numbers are
// hexadecimal in either case; "#" starts a comment; blank lines are skipped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/driver_image.h"

constexpr const char* kPrinterWord = "printer";
constexpr const char* kGraphicsWord = "graphics";

// The entries a text names, each with its value; a later line for the same
// entry wins.
struct TableEdits {
  bool printer_given[kPrinterEntries];
  std::uint8_t printer[kPrinterEntries];
  bool graphics_given[kGraphicsItems];
  std::uint8_t graphics[kGraphicsItems];
};

// The first bad line: its number (from 1) and what is wrong with it.
struct TableTextError {
  unsigned line;
  char what[96];
};

// Reads the whole text; false at the first bad line, edits then incomplete.
bool parse_table_text(const char* text, std::size_t n, TableEdits& edits, TableTextError& error);
