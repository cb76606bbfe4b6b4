// What the program reads: keys, and reply lines.
#pragma once

#include <cstddef>

// Returned by the key reads once standard input has ended.
constexpr int kEndOfInput = -1;

// Waits for one key without echo; kEndOfInput at the end of input. From a
// keyboard a key is a whole character: a byte up to 0x7F, or a code above
// 0xFF for one of several bytes; cursor and function keys are no keys.
int read_key();
// The same, echoing the key. At a keyboard the key that ends a prompt
// (Ctrl-D, or Ctrl-Z where it does not suspend) is not echoed: it gives
// kPromptEnded, and the input goes on.
constexpr int kPromptEnded = -2;
int read_key_echo();

// Waits for a line of standard input: from a keyboard, typed, echoed and
// edited here; from a pipe or a file as read_plain_line reads it. Returns
// the byte count, 0 at the end of input; cancelled is set when the user
// ended this one prompt (Ctrl-D on an empty line), while input goes on.
std::size_t read_input_line(char* buf, std::size_t cap, bool& cancelled);
