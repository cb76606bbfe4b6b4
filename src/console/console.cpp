#include "console/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Output waits here until the program waits for input, unless it goes to a
// screen; one write per wait keeps scripted runs cheap.
std::string pending;

bool write_failed = false;

// Every write to the standard streams goes through here.
void write_stream(int fd, const char* data, std::size_t n) {
  int error = terminal_write(fd, data, n);
  if (error == 0 || write_failed) return;
  write_failed = true;
  if (fd == 2) return;  // nowhere left to say it
  const char* parts[] = {"kaltomod: error writing standard output: ", std::strerror(error), "\n"};
  for (const char* part : parts) (void)terminal_write(2, part, std::strlen(part));
}

void emit(const char* data, std::size_t n) {
  pending.append(data, n);
  if (terminal_output_is_screen()) flush_output();
}

}  // namespace

void flush_output() {
  if (pending.empty()) return;
  write_stream(1, pending.data(), pending.size());
  pending.clear();
}

bool output_failed() { return write_failed; }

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

void report_error(const char* message, int error) {
  flush_output();  // what the screens said comes first
  // One write for the whole report where it fits, so that it arrives whole.
  char text[512];
  std::size_t n = 0;
  auto add = [&](const char* part) {
    for (std::size_t len = std::strlen(part); len > 0;) {
      if (n == sizeof text) {
        write_stream(2, text, n);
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
  write_stream(2, text, n);
}
