#include "console/input_bytes.h"

#include "console/console_state.h"
#include "console/terminal.h"

namespace {

bool& ended = console_state.in.bytes_ended;

bool keys_from_keyboard() {
  InputKind kind = terminal_input_kind();
  return kind == InputKind::kTerminal || kind == InputKind::kConsole;
}

// A pipe or a file: one byte read, kInputAgain after a signal, kInputEnded
// at the end or on an error.
int read_plain_byte() {
  unsigned char c;
  IoStep step = terminal_read(reinterpret_cast<char*>(&c), 1);
  if (step.interrupted) return kInputAgain;
  return step.moved == 1 ? c : kInputEnded;
}

}  // namespace

int next_input_byte(int timeout_ms) {
  for (;;) {
    if (ended) return kInputEnded;
    int b = keys_from_keyboard() ? terminal_read_key(timeout_ms) : read_plain_byte();
    if (b == kInputAgain) continue;
    if (b == kInputEnded) ended = true;
    return b;
  }
}

std::size_t read_input_block(char* buf, std::size_t cap) {
  for (;;) {
    IoStep step = terminal_read(buf, cap);
    if (!step.interrupted) return step.error == 0 ? step.moved : 0;
  }
}
