// The table text format that --export writes and --apply reads, one entry a
// line: "printer HH PP" gives host code HH (20-9F) the printer code PP,
// "graphics N CC" gives screen graphics item N (0-9) the code CC. Numbers are
// hexadecimal in either case; "#" starts a comment; blank lines are skipped.
// Lines end in LF or CR LF; any other CR makes its line bad. The text is
// read as it comes, in pieces, so that no line, however long, needs room of its own.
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

// How much of a token a message quotes; a longer one is shortened.
constexpr std::size_t kTokenShown = 20;

// A bad line: its number (from 1) and what is wrong with it. Where the
// words quote a token of the line, what comes before it, the token and
// after: "what'token'after", as the line holds it, the token cut to its
// first kTokenShown bytes or fewer, never inside a UTF-8 character ("..."
// after them); after is null otherwise.
struct TableTextError {
  unsigned line;
  const char* what;
  const char* after;
  char token[kTokenShown];
  std::size_t token_length;
  bool token_cut;
};

// A token of the line being read: its first bytes, its length and its value
// as a hexadecimal number (kTooLarge once above FF).
struct TableToken {
  char start[kTokenShown + 1];
  std::size_t length;
  unsigned value;
  bool hex;
};

// A text being read, as it comes: one bad line is reported at a time,
// so that the reader needs no room for them all.
struct TableText {
  unsigned line;     // lines ended so far
  bool begun;        // whether the line being read holds a byte yet
  bool cr;           // the byte before was a CR
  bool cr_alone;     // a CR that no LF followed at once
  bool comment;      // inside the line's comment
  bool in_token;     // inside the token[count - 1]
  bool more;         // a fourth token begun
  unsigned char mark_bytes;  // how much of a UTF-8 byte order mark the tokens end with
  bool mark;         // a byte order mark outside a comment: two files joined
  int count;
  TableToken token[3];
};

// Starts reading a text: no entry given yet.
void start_table_text(TableText& reader, TableEdits& edits);
// Reads byte c of the text; true when it ends a bad line, named in error.
// Every good line is set in edits as it ends.
bool table_text_byte(TableText& reader, TableEdits& edits, char c, TableTextError& error);
// Reads on through the n bytes of text to the end of the next bad line and
// returns how many bytes it took: all n unless bad is set, with the bad
// line named in error. A comment is passed over whole.
std::size_t table_text_bytes(TableText& reader, TableEdits& edits, const char* text, std::size_t n,
                             TableTextError& error, bool& bad);
// The end of the text: true when its last line, one without LF, is bad.
bool end_table_text(TableText& reader, TableEdits& edits, TableTextError& error);

// Reads the whole text; false at the first bad line, edits then incomplete.
bool parse_table_text(const char* text, std::size_t n, TableEdits& edits, TableTextError& error);
