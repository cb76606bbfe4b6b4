#include "console/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Output waits here until the program waits for input, unless it goes to a
// screen; one write per wait keeps scripted runs cheap.
std::string pending;

void emit(const char* data, std::size_t n) {
  pending.append(data, n);
  if (terminal_output_is_screen()) flush_output();
}

}  // namespace

bool flush_output() {
  if (pending.empty()) return true;
  bool written = terminal_write(1, pending.data(), pending.size());
  pending.clear();
  return written;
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
