#include "console/terminal_memory.h"

#include "console/reply.h"
#include "console/terminal.h"

namespace {

std::string input;
std::size_t taken = 0;
std::string output;
std::string errors;
bool utf8 = false;

}  // namespace

void memory_terminal_reset(const std::string& text) {
  input = text;
  taken = 0;
  output.clear();
  errors.clear();
  reset_reply_input();
}

const std::string& memory_terminal_output() { return output; }
const std::string& memory_terminal_errors() { return errors; }
std::size_t memory_terminal_consumed() { return taken; }

void terminal_start() {}
void terminal_stop() {}
bool terminal_output_is_screen() { return false; }
bool terminal_locale_utf8() { return utf8; }
void memory_terminal_set_utf8(bool on) { utf8 = on; }

int terminal_read_key() {
  if (taken == input.size()) return kEndOfInput;
  return static_cast<unsigned char>(input[taken++]);
}

std::size_t terminal_read_line(char* buf, std::size_t cap) {
  std::size_t n = 0;
  while (n < cap && taken < input.size()) {
    char c = input[taken++];
    buf[n++] = c;
    if (c == '\n') break;
  }
  return n;
}

int terminal_write(int fd, const char* data, std::size_t n) {
  (fd == 2 ? errors : output).append(data, n);
  return 0;
}
