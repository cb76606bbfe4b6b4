// Standard input's bytes, for the key decoder and the reply lines, over the
// platform's one-shot reads: a call interrupted by a signal is made again,
// and once the input has ended it stays ended.
#pragma once

#include <cstddef>

#include "console/terminal.h"
#include "platform_facts.h"

// Whether standard input is a terminal whose keys the program decodes and
// whose lines it edits: never where kTerminalPossible says it cannot be, so
// that the decoder's sequences and the line editor fold away there.
inline bool input_is_terminal() {
  return kTerminalPossible && terminal_input_kind() == InputKind::kTerminal;
}

// The next byte: a key's from a keyboard or a console, waiting at most
// timeout_ms (below 0: as long as it takes); else the next one of the pipe
// or file. 0..255, or kInputEnded, kInputTimedOut or kInputResumed.
int next_input_byte(int timeout_ms);

// As much as one read gives, at most cap bytes: 0 at the end of the input or
// on an error.
std::size_t read_input_block(char* buf, std::size_t cap);
