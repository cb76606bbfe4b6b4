/*
 * Implements the terminal calls over plain strings, so a run can be driven and checked without a
 * real console. Both ways of reading, by key and by block, advance one shared position in the
 * input, and writes collect in one of two strings by descriptor. Reset comes first, then the
 * setters, since a reset undoes nearly all of them.
 */
#include "console/terminal_memory.h"

#include <algorithm>
#include <limits>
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
bool file = false;
bool error_screen = false;
bool high_bytes_text = false;
int screen_columns = 80;
// Kept sorted by offset, so the next event due is at the front.
std::vector<std::pair<std::size_t, int>> events;  // by offset
constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
std::size_t write_most[2] = {kAll, kAll};  // standard output's, standard error's
std::size_t writes[2] = {0, 0};

}  // namespace

// The UTF-8 setting is not touched here and carries over from one reset to the next.
void memory_terminal_reset(const std::string& text) {
  input = text;
  taken = 0;
  output.clear();
  errors.clear();
  keyboard = false;
  file = false;
  error_screen = false;
  high_bytes_text = false;
  screen_columns = 80;
  events.clear();
  write_most[0] = write_most[1] = kAll;
  writes[0] = writes[1] = 0;
}

const std::string& memory_terminal_output() { return output; }
const std::string& memory_terminal_errors() { return errors; }
std::size_t memory_terminal_consumed() { return taken; }
void memory_terminal_set_utf8(bool on) { utf8 = on; }

void memory_terminal_set_keyboard(bool on, int columns) {
  keyboard = on;
  screen_columns = columns;
}

void memory_terminal_set_file(bool on) { file = on; }
void memory_terminal_set_error_screen(bool on) { error_screen = on; }
void memory_terminal_set_high_bytes_text(bool on) { high_bytes_text = on; }

void memory_terminal_limit_writes(int fd, std::size_t most) { write_most[fd == 2] = most; }
std::size_t memory_terminal_writes(int fd) { return writes[fd == 2]; }

void memory_terminal_add_event(std::size_t offset, int what) {
  events.emplace_back(offset, what);
  // Stable, so events at the same offset come out in the order they were added.
  std::stable_sort(events.begin(), events.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

void terminal_start() {}
void terminal_take_keys() {}
void terminal_stop() {}
const char* terminal_end_key() { return "Ctrl-D"; }
InputKind terminal_input_kind() {
  if (keyboard) return InputKind::kTerminal;
  return file ? InputKind::kFile : InputKind::kStream;
}
bool terminal_output_is_screen() { return keyboard; }
void terminal_output_moved() {}
bool terminal_error_is_screen() { return error_screen; }
bool terminal_high_bytes_are_text() { return high_bytes_text; }
bool terminal_locale_utf8() { return utf8; }
int terminal_escape_wait_ms() { return 1000; }
int terminal_columns() { return screen_columns; }

int terminal_read_key(int timeout_ms) {
  // With input "ab" and a pause at offset 1, the first read gives 'a', a second with a timeout
  // gives kInputTimedOut, and a third 'b'. Had the second waited without limit, the pause would be
  // dropped and 'b' returned at once.
  while (!events.empty() && events.front().first <= taken) {
    int what = events.front().second;
    events.erase(events.begin());
    // A pause is noticed only by a read that would give up waiting.
    if (what == kInputResumed || (what == kInputTimedOut && timeout_ms >= 0)) return what;
  }
  if (taken == input.size()) return kInputEnded;
  // Unsigned, or byte FF could come out as -1, which is kInputEnded.
  return static_cast<unsigned char>(input[taken++]);
}

std::size_t terminal_console_line(char*, std::size_t, bool& last) {
  last = false;
  return 0;
}

IoStep terminal_read(char* buf, std::size_t cap) {
  // Copies no more than what is left, so at the end n is 0, which callers take as the end of
  // input.
  std::size_t n = input.copy(buf, cap, taken);
  taken += n;
  return {n, 0, false};
}

IoStep terminal_write(int fd, const char* data, std::size_t n) {
  // With a limit of 3, a write of 10 bytes moves 3 and leaves the other 7 to the caller.
  std::size_t moved = std::min(n, write_most[fd == 2]);
  ++writes[fd == 2];
  (fd == 2 ? errors : output).append(data, moved);
  return {moved, 0, false};
}

bool terminal_give_back(std::size_t n) {
  // Checking n against taken first keeps the unsigned subtraction from wrapping.
  if (!file || n > taken) return false;
  taken -= n;
  return true;
}
