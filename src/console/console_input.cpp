#include "console/console_input.h"

#include "console/input_bytes.h"
#include "console/key_decoder.h"
#include "console/line_editor.h"
#include "console/output_queue.h"
#include "console/plain_lines.h"
#include "console/screen_line.h"
#include "console/terminal.h"

int read_key() {
  for (;;) {
    flush_output();
    Key key;
    read_decoded_key(key);
    if (key.code == kResumedKey) redraw_line();
    else if (key.code != kSequenceKey) return key.code;  // sequences have no meaning here
  }
}

int read_key_echo() {
  int key = read_key();
  if (key == kEndOfInput) return key;
  if (input_is_terminal() && ends_prompt(key)) return kPromptEnded;
  echo_key(key);
  return key;
}

std::size_t read_input_line(char* buf, std::size_t cap, bool& cancelled) {
  cancelled = false;
  flush_output();
  if (input_is_terminal()) {
    std::size_t n = 0;
    cancelled = edit_line(buf, cap, n) == LineEnd::kCancelled;
    return n;
  }
  if (terminal_input_kind() == InputKind::kConsole) return read_console_line(buf, cap);
  return read_plain_line(buf, cap);
}
