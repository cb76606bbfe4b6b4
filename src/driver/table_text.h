// The table text format that --export writes and --apply reads, one entry a
// line: "printer HH PP" gives host code HH (20-9F) the printer code PP,
// "graphics N CC" gives screen graphics item N (0-9) the code CC. Numbers are
// hexadecimal in either case; "#" starts a comment; blank lines are skipped.
// Lines end in LF or CR LF; any other CR makes its line bad.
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

// A bad line: its number (from 1) and what is wrong with it. Where the
// words quote a token of the line, what comes before it, the token and
// after: "what'token'after", as the line holds it, the token cut to its
// first kTokenShown bytes ("..." after them); after is null otherwise.
constexpr std::size_t kTokenShown = 20;
struct TableTextError {
  unsigned line;
  const char* what;
  const char* after;
  char token[kTokenShown];
  std::size_t token_length;
  bool token_cut;
};

// A text being read, line by line: one bad line is reported at a time, so
// that the reader needs no room for them all.
struct TableText {
  const char* text;
  std::size_t n;
  std::size_t at;  // where the next line begins
  unsigned line;   // lines read so far
};

// Starts reading text: no entry given yet.
void start_table_text(TableText& reader, const char* text, std::size_t n, TableEdits& edits);
// Reads on to the next bad line and names it in error; false at the end
// of the text. Every good line on the way is set in edits.
bool next_bad_line(TableText& reader, TableEdits& edits, TableTextError& error);

// Reads the whole text; false at the first bad line, edits then incomplete.
bool parse_table_text(const char* text, std::size_t n, TableEdits& edits, TableTextError& error);
