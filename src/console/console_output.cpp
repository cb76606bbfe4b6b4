#include "console/console_output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "console/characters.h"
#include "console/console_state.h"
#include "console/terminal.h"
#include "platform_facts.h"

namespace {

ConsoleOutput& out = console_state.out;

const char kHexDigits[] = "0123456789ABCDEF";

// All of data, however many writes it takes: 0, or the error that stopped
// them.
int write_all(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    IoStep step = terminal_write(fd, data, n);
    if (step.interrupted) continue;
    if (step.error != 0) return step.error;
    // A write that moves nothing, and says nothing of why: no room is left.
    if (step.moved == 0) return ENOSPC;
    data += step.moved;
    n -= step.moved;
  }
  return 0;
}

// The same with each "\n" as the platform ends a line, for standard error
// (standard output's text is queued so): where that is CR LF, in a few
// writes rather than one a line.
int write_lines(int fd, const char* data, std::size_t n) {
  if (!kNewlineIsCrLf) return write_all(fd, data, n);
  char lines[512];
  std::size_t used = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (used + 2 > sizeof lines) {
      if (int error = write_all(fd, lines, used)) return error;
      used = 0;
    }
    if (data[i] == '\n') lines[used++] = '\r';
    lines[used++] = data[i];
  }
  return write_all(fd, lines, used);
}

// Every write to the standard streams ends here, with what it returned: the
// first failure is told on standard error.
void note_written(int fd, int error) {
  if (error == 0) return;
  if (fd == 1 && out.output_error == 0) out.output_error = error;
  if (out.write_failed) return;
  out.write_failed = true;
  if (fd == 2 || out.output_told_by_caller) return;  // nowhere left to say it, or not here
  const char* parts[] = {"kaltomod: error writing standard output: ", std::strerror(error), "\n"};
  for (const char* part : parts) (void)write_lines(2, part, std::strlen(part));
}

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
  ++out.backed;
  while (out.shown_len > 0) {
    std::size_t bytes = last_char_bytes();
    int columns = columns_of(out.shown + out.shown_len - bytes, bytes);
    if (out.backed < columns) break;
    out.backed -= columns;
    out.shown_len -= bytes;
  }
}

// Keeps the record of the screen line up to date; only where a terminal's
// line editor reads it.
void note_shown(const char* data, std::size_t n) {
  if (!kTerminalPossible) return;
  // A line end starts the record over: only what follows the last one counts.
  std::size_t from = n;
  while (from > 0 && data[from - 1] != '\n' && data[from - 1] != '\r') --from;
  if (from > 0) {
    out.shown_len = 0;
    out.backed = 0;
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
      out.backed = 0;
    }
    if (!back) break;
    note_back();
    tail = back + 1;
    left -= plain + 1;
  }
}

// Adds to what waits for the next flush, each "\n" already as the platform
// ends a line (kNewlineIsCrLf: CR LF), so that a flush is one plain write.
void queue(const char* data, std::size_t n) {
  // Room for the CR before a line feed.
  constexpr std::size_t kCrRoom = kNewlineIsCrLf ? 1 : 0;
  while (n > 0) {
    std::size_t room = sizeof out.pending - out.pending_len;
    if (room <= kCrRoom) {
      flush_output();
      continue;
    }
    std::size_t take = n < room - kCrRoom ? n : room - kCrRoom;
    const char* line_end =
        kNewlineIsCrLf ? static_cast<const char*>(std::memchr(data, '\n', take)) : nullptr;
    if (line_end) take = static_cast<std::size_t>(line_end - data);
    char* to = out.pending + out.pending_len;
    std::memcpy(to, data, take);
    to += take;
    data += take;
    n -= take;
    if (line_end) {
      *to++ = '\r';
      *to++ = '\n';
      ++data;
      --n;
    }
    out.pending_len = static_cast<std::size_t>(to - out.pending);
  }
}

void emit(const char* data, std::size_t n) {
  note_shown(data, n);
  queue(data, n);
  if (terminal_output_is_screen()) flush_output();
}

void emit_padding(char pad, std::size_t n) {
  char run[16];
  std::memset(run, pad, sizeof run);
  for (; n > sizeof run; n -= sizeof run) emit(run, sizeof run);
  if (n > 0) emit(run, n);
}

// One converted field, padded to width: on the left unless left-aligned,
// with zeros only for numbers.
void emit_field(const char* text, std::size_t n, std::size_t width, bool left, char pad) {
  if (!left) emit_padding(pad, width > n ? width - n : 0);
  emit(text, n);
  if (left) emit_padding(' ', width > n ? width - n : 0);
}

// The digits of value in base 10 or 16 (upper case), at the end of buffer.
std::size_t digits_of(unsigned value, unsigned base, char (&buffer)[12]) {
  std::size_t n = 0;
  do {
    buffer[sizeof buffer - ++n] = kHexDigits[value % base];
    value /= base;
  } while (value != 0);
  return n;
}

}  // namespace

void flush_output() {
  if (out.pending_len == 0) return;
  note_written(1, write_all(1, out.pending, out.pending_len));
  out.pending_len = 0;
}

bool output_failed() { return out.write_failed; }

int standard_output_error() { return out.output_error; }

void standard_output_moved(bool told_by_caller) {
  flush_output();
  terminal_output_moved();
  out.output_told_by_caller = told_by_caller;
}

// printf-style by design: the compiler checks every call's format. The
// conversions the screens use, done here, need no C library: %s, %c, %d,
// %u and %X, with the flags "-" and "0", a width and, for %s, a precision
// ("*" for either), and %%.
void print(const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
  va_list args;
  va_start(args, format);
  for (const char* p = format; *p;) {
    if (*p != '%') {
      const char* run = p;
      while (*p && *p != '%') ++p;
      emit(run, static_cast<std::size_t>(p - run));
      continue;
    }
    ++p;
    bool left = false;
    char pad = ' ';
    for (; *p == '-' || *p == '0'; ++p) (*p == '-' ? left = true : pad = '0');
    std::size_t width = 0;
    if (*p == '*') {
      int w = va_arg(args, int);
      width = w > 0 ? static_cast<std::size_t>(w) : 0;
      ++p;
    }
    while (*p >= '0' && *p <= '9') width = width * 10 + static_cast<std::size_t>(*p++ - '0');
    std::size_t precision = static_cast<std::size_t>(-1);
    if (*p == '.') {
      ++p;
      precision = 0;
      if (*p == '*') {
        int w = va_arg(args, int);
        precision = w > 0 ? static_cast<std::size_t>(w) : 0;
        ++p;
      }
      while (*p >= '0' && *p <= '9') precision = precision * 10 + static_cast<std::size_t>(*p++ - '0');
    }
    char digits[12];
    switch (*p) {
      case 's': {
        const char* text = va_arg(args, const char*);
        std::size_t n = 0;
        while (n < precision && text[n]) ++n;
        emit_field(text, n, width, left, ' ');
        break;
      }
      case 'c': {
        char c = static_cast<char>(va_arg(args, int));
        emit_field(&c, 1, width, left, ' ');
        break;
      }
      case 'd': {
        int value = va_arg(args, int);
        unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
        std::size_t n = digits_of(magnitude, 10, digits);
        if (value < 0 && pad == '0' && !left) {  // the sign before the zeros
          emit("-", 1);
          width = width > 0 ? width - 1 : 0;
        } else if (value < 0) {
          digits[sizeof digits - ++n] = '-';
        }
        emit_field(digits + sizeof digits - n, n, width, left, left ? ' ' : pad);
        break;
      }
      case 'u':
      case 'X': {
        std::size_t n = digits_of(va_arg(args, unsigned), *p == 'X' ? 16 : 10, digits);
        emit_field(digits + sizeof digits - n, n, width, left, left ? ' ' : pad);
        break;
      }
      case '%':
        emit("%", 1);
        break;
      default:  // no other conversion is used; the format checks say so
        va_end(args);
        return;
    }
    ++p;
  }
  va_end(args);
}

void print_text(const char* text) { emit(text, std::strlen(text)); }

void print_text(const char* text, std::size_t n) { emit(text, n); }

void hex_byte_text(unsigned byte, char* out) {
  out[0] = kHexDigits[(byte >> 4) & 0xF];
  out[1] = kHexDigits[byte & 0xF];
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

void redraw_line() {
  // Written around the record of what is shown, which it does not change.
  queue("\r", 1);
  queue(out.shown, out.shown_len);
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

void report_error(const char* message, int error) {
  flush_output();  // what the screens said comes first
  // One write for the whole report where it fits, so that it arrives whole.
  char text[512];
  std::size_t n = 0;
  auto add = [&](const char* part) {
    for (std::size_t len = std::strlen(part); len > 0;) {
      if (n == sizeof text) {
        note_written(2, write_lines(2, text, n));
        n = 0;
      }
      std::size_t take = len < sizeof text - n ? len : sizeof text - n;
      std::memcpy(text + n, part, take);
      n += take;
      part += take;
      len -= take;
    }
  };
  add(message);
  std::size_t length = std::strlen(message);
  if (error != 0) {
    if (length > 0) add(": ");
    add(std::strerror(error));
    add("\n");
  } else if (length == 0 || message[length - 1] != '\n') {
    add("\n");
  }
  note_written(2, write_lines(2, text, n));
}
