#include "console/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace {

// Output waits here until the program waits for input, unless it goes to a
// screen; room for the longest screen keeps it to one write per wait.
char pending[4096];
std::size_t pending_len = 0;

void emit(const char* data, std::size_t n) {
  while (n > 0) {
    if (pending_len == sizeof pending) flush_output();
    std::size_t take = n < sizeof pending - pending_len ? n : sizeof pending - pending_len;
    std::memcpy(pending + pending_len, data, take);
    pending_len += take;
    data += take;
    n -= take;
  }
  if (terminal_output_is_screen()) flush_output();
}

// An unsigned number in upper-case hexadecimal, at least width characters,
// spaces in front.
void emit_hex(unsigned value, unsigned width) {
  char digits[2 * sizeof value];
  std::size_t n = 0;
  do {
    digits[sizeof digits - ++n] = "0123456789ABCDEF"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  for (; width > n; --width) emit(" ", 1);
  emit(digits + sizeof digits - n, n);
}

}  // namespace

void flush_output() {
  if (pending_len == 0) return;
  terminal_write(1, pending, pending_len);
  pending_len = 0;
}

// printf-style by design: the compiler checks every call's format. The
// conversions the screens use, done here, need no C library: %s, %X with an
// optional width ("%2X") and %%.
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
    unsigned width = 0;
    while (*p >= '0' && *p <= '9') width = width * 10 + static_cast<unsigned>(*p++ - '0');
    switch (*p) {
      case 's': {
        const char* text = va_arg(args, const char*);
        emit(text, std::strlen(text));
        break;
      }
      case 'X':
        emit_hex(va_arg(args, unsigned), width);
        break;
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

void put_char(int c) {
  char byte = static_cast<char>(c);
  emit(&byte, 1);
}

void echo_key(int key) {
  // A terminal shows most control bytes as nothing (ESC even swallows what
  // follows), so their echo could not be erased by "\b \b"; a visible
  // one-column mark stands in for them there.
  bool invisible =
      (key < 0x20 && key != '\a' && key != '\b' && key != '\t' && key != '\n' && key != '\r') ||
      key == 0x7F;
  put_char(invisible && terminal_output_is_screen() ? '?' : key);
}

int read_key() {
  flush_output();
  return terminal_read_key();
}

int read_key_echo() {
  int key = read_key();
  if (key != kEndOfInput) echo_key(key);
  return key;
}

std::size_t read_input_line(char* buf, std::size_t cap) {
  flush_output();
  return terminal_read_line(buf, cap);
}

void report_error(const char* message) {
  int error = errno;  // before flushing, which may touch errno
  flush_output();
  std::size_t length = std::strlen(message);
  terminal_write(2, message, length);
  if (error != 0) {
    if (length > 0) terminal_write(2, ": ", 2);
    const char* text = std::strerror(error);
    terminal_write(2, text, std::strlen(text));
    terminal_write(2, "\n", 1);
  } else if (length == 0 || message[length - 1] != '\n') {
    terminal_write(2, "\n", 1);
  }
}
