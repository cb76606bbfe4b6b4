#include "console/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/key_decoder.h"
#include "console/line_editor.h"
#include "console/terminal.h"

namespace {

// Output waits here until the program waits for input, unless it goes to a
// screen; one write per wait keeps scripted runs cheap.
std::string pending;

// The screen line printed since the last line end, for a redraw; a longer
// line keeps its start.
char shown[256];
std::size_t shown_len = 0;

// The columns of the character of n bytes at p (one for what is unknown).
int columns_of(const char* p, std::size_t n) {
  unsigned char lead = static_cast<unsigned char>(p[0]);
  if (n == 1 || lead < 0xC0) return 1;
  std::uint32_t code = lead & (n == 2 ? 0x1Fu : n == 3 ? 0x0Fu : 0x07u);
  for (std::size_t i = 1; i < n; ++i) code = (code << 6) | (static_cast<unsigned char>(p[i]) & 0x3Fu);
  int columns = char_columns(code);
  return columns > 0 ? columns : 1;
}

// Whether shown[at] continues a character (only UTF-8 has characters of
// several bytes).
bool continues(std::size_t at) {
  return (static_cast<unsigned char>(shown[at]) & 0xC0) == 0x80 && terminal_locale_utf8();
}

// The byte count of the last character shown.
std::size_t last_char_bytes() {
  std::size_t at = shown_len - 1;
  while (at > 0 && continues(at)) --at;
  return shown_len - at;
}

int backed = 0;  // columns gone back over since the last character shown

void note_shown(const char* data, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    char c = data[i];
    if (c == '\n' || c == '\r') {
      shown_len = 0;
      backed = 0;
    } else if (c == '\b') {
      // Our own erasures: a character is gone once its columns are.
      ++backed;
      while (shown_len > 0) {
        std::size_t bytes = last_char_bytes();
        int columns = columns_of(shown + shown_len - bytes, bytes);
        if (backed < columns) break;
        backed -= columns;
        shown_len -= bytes;
      }
    } else if (shown_len < sizeof shown) {
      shown[shown_len++] = c;
      backed = 0;
    }
  }
}

void emit(const char* data, std::size_t n) {
  note_shown(data, n);
  pending.append(data, n);
  if (terminal_output_is_screen()) flush_output();
}

}  // namespace

void console_start() { terminal_start(); }
void console_stop() { terminal_stop(); }

void flush_output() {
  if (pending.empty()) return;
  terminal_write(1, pending.data(), pending.size());
  pending.clear();
}

// printf-style by design: the compiler checks every call's format.
void print(const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
  char small[512];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
    emit(small, static_cast<std::size_t>(n));
  } else if (n > 0) {
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    (void)std::vsnprintf(big.data(), big.size(), format, again);  // n again
    emit(big.data(), static_cast<std::size_t>(n));
  }
  va_end(again);
}

void put_char(int c) {
  char byte = static_cast<char>(c);
  emit(&byte, 1);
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
  for (std::size_t i = 0; i < n; ++i) put_char(static_cast<unsigned char>(bytes[i]));
}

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
  if (key != kEndOfInput) echo_key(key);
  return key;
}

std::size_t read_input_line(char* buf, std::size_t cap, bool& cancelled) {
  cancelled = false;
  flush_output();
  if (!terminal_input_is_keyboard()) return terminal_read_line(buf, cap);
  std::size_t n = 0;
  cancelled = edit_line(buf, cap, n) == LineEnd::kCancelled;
  return n;
}

void redraw_line() {
  // Written around the record of what is shown, which it does not change.
  pending += '\r';
  pending.append(shown, shown_len);
  flush_output();
}

int output_column() {
  int column = 0;
  for (std::size_t at = 0; at < shown_len;) {
    std::size_t end = at + 1;
    while (end < shown_len && continues(end)) ++end;
    column += columns_of(shown + at, end - at);
    at = end;
  }
  return column;
}

void reset_console_input() {
  reset_key_decoder();
  shown_len = 0;
  backed = 0;
}

void report_error(const char* message) {
  int error = errno;  // before flushing, which may touch errno
  flush_output();
  std::string text = message;
  if (error != 0) {
    if (!text.empty()) text += ": ";
    text += std::strerror(error);
    text += '\n';
  } else if (text.empty() || text.back() != '\n') {
    text += '\n';
  }
  terminal_write(2, text.data(), text.size());
}
