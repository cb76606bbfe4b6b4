#include "console/screen_line.h"

#include <cstdint>
#include <cstring>

#include "console/characters.h"
#include "console/console_state.h"
#include "console/input_bytes.h"
#include "console/output_queue.h"
#include "console/terminal.h"

namespace {

ConsoleOutput& out = console_state.out;

// The columns of the character of n bytes at p (one for what is unknown).
int columns_of(const char* p, std::size_t n) {
  unsigned char lead = static_cast<unsigned char>(p[0]);
  if (n == 1 || lead < 0xC0) return 1;
  std::uint32_t code = lead & (n == 2 ? 0x1Fu : n == 3 ? 0x0Fu : 0x07u);
  for (std::size_t i = 1; i < n; ++i) code = (code << 6) | (static_cast<unsigned char>(p[i]) & 0x3Fu);
  int columns = char_columns(code);
  return columns > 0 ? columns : 1;
}

// Whether out.shown[at] continues a character (only UTF-8 has characters of
// several bytes).
bool continues(std::size_t at) {
  return (static_cast<unsigned char>(out.shown[at]) & 0xC0) == 0x80 && terminal_locale_utf8();
}

// The byte count of the last character shown.
std::size_t last_char_bytes() {
  std::size_t at = out.shown_len - 1;
  while (at > 0 && continues(at)) --at;
  return out.shown_len - at;
}

// Takes the last character shown off the record once a "\b" has gone back
// over all its columns.
void note_back() {
  ++out.columns_back;
  while (out.shown_len > 0) {
    std::size_t bytes = last_char_bytes();
    int columns = columns_of(out.shown + out.shown_len - bytes, bytes);
    if (out.columns_back < columns) break;
    out.columns_back -= columns;
    out.shown_len -= bytes;
  }
}

// Keeps the record up to date; only where a terminal's line editor reads
// it: the input is a keyboard of the program's own.
void note_shown(const char* data, std::size_t n) {
  if (!input_is_terminal()) return;
  // A line end starts the record over: only what follows the last one counts.
  std::size_t from = n;
  while (from > 0 && data[from - 1] != '\n' && data[from - 1] != '\r') --from;
  if (from > 0) {
    out.shown_len = 0;
    out.columns_back = 0;
  }
  const char* tail = data + from;
  std::size_t left = n - from;
  while (left > 0) {
    // Our own erasures: a character is gone once its columns are.
    const char* back = static_cast<const char*>(std::memchr(tail, '\b', left));
    std::size_t plain = back ? static_cast<std::size_t>(back - tail) : left;
    if (plain > 0 && out.shown_len < sizeof out.shown) {
      std::size_t room = sizeof out.shown - out.shown_len;
      std::memcpy(out.shown + out.shown_len, tail, plain < room ? plain : room);
      out.shown_len += plain < room ? plain : room;
      out.columns_back = 0;
    }
    if (!back) break;
    note_back();
    tail = back + 1;
    left -= plain + 1;
  }
}

}  // namespace

void queue_output(const char* data, std::size_t n) {
  note_shown(data, n);
  queue_bytes(data, n);
}

void echo_key(int key) {
  char bytes[4];
  std::size_t n = 1;
  bytes[0] = static_cast<char>(key);
  if (key >= kCharKey && key < kBadKey)
    n = utf8_encode(static_cast<std::uint32_t>(key - kCharKey), bytes);
  else if (key > 0xFF)
    bytes[0] = '?';
  // On a screen the echo must take exactly one column, or "\b \b" could
  // not take it off again: a visible one-column mark stands in otherwise.
  if (terminal_output_is_screen() && key_columns(key) != 1) {
    bytes[0] = '?';
    n = 1;
  }
  queue_output(bytes, n);
}

void redraw_line() {
  // Written around the record of what is shown, which it does not change.
  queue_bytes("\r", 1);
  queue_bytes(out.shown, out.shown_len);
  flush_output();
}

int output_column() {
  int column = 0;
  for (std::size_t at = 0; at < out.shown_len;) {
    std::size_t end = at + 1;
    while (end < out.shown_len && continues(end)) ++end;
    column += columns_of(out.shown + at, end - at);
    at = end;
  }
  return column;
}
