// Everything the console remembers between calls, in one place: what waits
// to be written and what the screen line shows, and what was read ahead of
// the keys and replies asked for. Only the files of src/console see it;
// reset_console (console.h) starts it over.
#pragma once

#include <cstddef>

#include "platform_facts.h"

// Every field starts as zero, so that the state takes no room in the
// program file (DOS keeps only initialised data there).
struct ConsoleOutput {
  // Output waits here until the program waits for input, unless it goes to
  // a screen; room for the longest screen keeps it to one write per wait
  // where the platform has the memory for it.
  char pending[kOutputBuffer];
  std::size_t pending_len;
  // The screen line printed since the last line end, for a redraw; a
  // longer line keeps its start. Kept only where kTerminalPossible: no
  // line editor of the program's own reads it elsewhere.
  char shown[256];
  std::size_t shown_len;
  int columns_back;  // columns gone back over since the last character shown
  bool write_failed;
  int output_error;     // of the first failed write to standard output itself
  bool output_told_by_caller;
};

struct ConsoleInput {
  // Standard input's bytes have ended: no key or byte is read any more.
  bool bytes_ended;
  // The key decoder: the byte that ended the last key, kept for the next;
  // and a continue that came inside a key, told after it.
  bool holding;
  int held;
  // An ESC that ended a string sequence and begins the next key, before
  // the held byte.
  bool escape_held;
  bool resume_pending;
  // Standard input's reply lines have ended: a file read to its end, or a
  // console line that the user ended the input with (DOS's keys go on).
  bool lines_ended;
  // The line being answered; whatever a token leaves of it stays for the
  // next. A longer line is read in pieces, which the tokens run across.
  char line[kReplyLineBuffer];
  std::size_t line_len;
  std::size_t line_pos;
  bool replies_ended;
  // The last line asked for was ended by the user at a keyboard, for that
  // one prompt only (the input goes on).
  bool line_cancelled;
};

struct ConsoleState {
  bool started;
  ConsoleOutput out;
  ConsoleInput in;
};

extern ConsoleState console_state;
