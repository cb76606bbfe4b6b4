#include "console/terminal_memory.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "console/terminal.h"

namespace {

std::string input;
std::size_t taken = 0;
std::string output;
std::string errors;
bool utf8 = false;
bool keyboard = false;
int screen_columns = 80;
std::vector<std::pair<std::size_t, int>> events;  // by offset

}  // namespace

void memory_terminal_reset(const std::string& text) {
  input = text;
  taken = 0;
  output.clear();
  errors.clear();
  keyboard = false;
  screen_columns = 80;
  events.clear();
}

const std::string& memory_terminal_output() { return output; }
const std::string& memory_terminal_errors() { return errors; }
std::size_t memory_terminal_consumed() { return taken; }
void memory_terminal_set_utf8(bool on) { utf8 = on; }

void memory_terminal_set_keyboard(bool on, int columns) {
  keyboard = on;
  screen_columns = columns;
}

void memory_terminal_add_event(std::size_t offset, int what) {
  events.emplace_back(offset, what);
  std::stable_sort(events.begin(), events.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

void terminal_start() {}
void terminal_stop() {}
bool terminal_input_is_keyboard() { return keyboard; }
bool terminal_output_is_screen() { return keyboard; }
bool terminal_locale_utf8() { return utf8; }
int terminal_escape_wait_ms() { return 1000; }
int terminal_columns() { return screen_columns; }

int terminal_read_byte(int timeout_ms) {
  while (!events.empty() && events.front().first <= taken) {
    int what = events.front().second;
    events.erase(events.begin());
    // A pause is noticed only by a read that would give up waiting.
    if (what == kInputResumed || (what == kInputTimedOut && timeout_ms >= 0)) return what;
  }
  if (taken == input.size()) return kInputEnded;
  return static_cast<unsigned char>(input[taken++]);
}

bool terminal_console_line(char*, std::size_t, std::size_t&) { return false; }
bool terminal_input_is_file() { return false; }

int terminal_read_block(char*, std::size_t, std::size_t& got) {
  got = 0;
  return 0;
}

bool terminal_give_back(std::size_t) { return false; }

int terminal_write(int fd, const char* data, std::size_t n) {
  (fd == 2 ? errors : output).append(data, n);
  return 0;
}
