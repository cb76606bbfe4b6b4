#include "console/plain_lines.h"

#include <cstring>

#include "console/console_state.h"
#include "console/input_bytes.h"
#include "console/terminal.h"

namespace {

bool& ended = console_state.in.lines_ended;

}  // namespace

std::size_t read_plain_line(char* buf, std::size_t cap) {
  if (cap == 0 || ended) return 0;
  if (terminal_input_kind() == InputKind::kFile) {
    // A block at a time, then what lies beyond the line is given back.
    std::size_t got = read_input_block(buf, cap);
    if (got == 0) {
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
    int c = next_input_byte(-1);
    if (c == kInputEnded) break;
    if (c < 0) continue;  // a stop and a continue take nothing from the line
    buf[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  return n;
}

std::size_t read_console_line(char* buf, std::size_t cap) {
  if (ended) return 0;
  bool last = false;
  std::size_t n = terminal_console_line(buf, cap, last);
  if (last) ended = true;
  return n;
}
