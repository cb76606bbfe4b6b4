#include "console/plain_lines.h"

#include <cstring>

#include "console/console_state.h"
#include "console/terminal.h"

std::size_t read_plain_line(char* buf, std::size_t cap) {
  bool& ended = console_state.in.lines_ended;
  if (cap == 0 || ended) return 0;
  if (terminal_input_is_file()) {
    // A block at a time, then what lies beyond the line is given back.
    std::size_t got = 0;
    if (terminal_read_block(buf, cap, got) != 0 || got == 0) {
      ended = true;
      return 0;
    }
    if (const void* nl = std::memchr(buf, '\n', got)) {
      std::size_t keep = static_cast<std::size_t>(static_cast<const char*>(nl) - buf) + 1;
      if (keep < got && terminal_give_back(got - keep)) got = keep;
    }
    return got;
  }
  // A pipe or a device cannot give bytes back: one at a time.
  std::size_t n = 0;
  while (n < cap) {
    int c = terminal_read_byte(-1);
    if (c == kInputEnded) break;
    if (c < 0) continue;  // a stop and a continue take nothing from the line
    buf[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  return n;
}
