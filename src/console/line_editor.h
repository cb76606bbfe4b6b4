// A reply line typed at a keyboard, echoed and edited by the program itself:
// printable characters are inserted (Tab as a space), Backspace (DEL or
// Ctrl-H) takes back the last character, Ctrl-U the whole line, Enter (CR or
// LF) ends it; escape sequences and other control keys change nothing.
#pragma once

#include <cstddef>

enum class LineEnd {
  kEntered,    // Enter: the line ends in "\n"
  kCancelled,  // Ctrl-D (or Ctrl-Z where it does not suspend) on an empty line
  kEnded,      // standard input ended; the line holds what was typed
};

// Whether a key typed at a keyboard ends the prompt it answers: Ctrl-D, or
// Ctrl-Z, which reaches the program only where it does not suspend it.
bool ends_prompt(int key);

// Edits a line into buf (at most cap bytes, "\n" included); its byte count
// in length. The line never runs past the screen's last column, so that
// every erasure stays on the prompt's row.
LineEnd edit_line(char* buf, std::size_t cap, std::size_t& length);
