#include "console/text_sink.h"

#include <cstdarg>
#include <cstring>

#include "console/console_output.h"
#include "console/screen_line.h"
#include "console/terminal.h"

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// Into the sink, columns counted for a line: each byte one unless it
// continues a UTF-8 sequence, or each one when as_columns.
void put(TextSink& s, const char* data, std::size_t n, bool as_columns = false) {
  if (s.to == SinkTo::kOutput) {
    queue_output(data, n);
    return;
  }
  for (std::size_t i = 0; i < n && s.length + 1 < s.size; ++i) {
    s.bytes[s.length++] = data[i];
    if (as_columns || (static_cast<unsigned char>(data[i]) & 0xC0) != 0x80) ++s.columns;
  }
  s.bytes[s.length] = '\0';
}

void put_padding(TextSink& s, char pad, std::size_t n) {
  char run[16];
  std::memset(run, pad, sizeof run);
  for (; n > sizeof run; n -= sizeof run) put(s, run, sizeof run);
  if (n > 0) put(s, run, n);
}

// One converted field, padded to width: on the left unless left-aligned,
// with zeros only for numbers.
void put_field(TextSink& s, const char* text, std::size_t n, std::size_t width, bool left, char pad) {
  if (!left) put_padding(s, pad, width > n ? width - n : 0);
  put(s, text, n);
  if (left) put_padding(s, ' ', width > n ? width - n : 0);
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

// A width or precision: digits, or "*" for the next argument.
std::size_t read_count(const char*& p, va_list& args) {
  if (*p == '*') {
    ++p;
    int w = va_arg(args, int);
    return w > 0 ? static_cast<std::size_t>(w) : 0;
  }
  std::size_t count = 0;
  while (*p >= '0' && *p <= '9') count = count * 10 + static_cast<std::size_t>(*p++ - '0');
  return count;
}

// The conversions the program uses, done here, need no C library.
void format_into(TextSink& s, const char* format, va_list& args) {
  for (const char* p = format; *p;) {
    if (*p != '%') {
      const char* run = p;
      while (*p && *p != '%') ++p;
      put(s, run, static_cast<std::size_t>(p - run));
      continue;
    }
    ++p;
    bool left = false;
    char pad = ' ';
    for (; *p == '-' || *p == '0'; ++p) (*p == '-' ? left = true : pad = '0');
    std::size_t width = read_count(p, args);
    std::size_t precision = static_cast<std::size_t>(-1);
    if (*p == '.') precision = read_count(++p, args);
    char digits[12];
    switch (*p) {
      case 's': {
        const char* text = va_arg(args, const char*);
        std::size_t n = 0;
        while (n < precision && text[n]) ++n;
        put_field(s, text, n, width, left, ' ');
        break;
      }
      case 'c': {
        char c = static_cast<char>(va_arg(args, int));
        put_field(s, &c, 1, width, left, ' ');
        break;
      }
      case 'd': {
        int value = va_arg(args, int);
        unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
        std::size_t n = digits_of(magnitude, 10, digits);
        if (value < 0 && pad == '0' && !left) {  // the sign before the zeros
          put(s, "-", 1);
          width = width > 0 ? width - 1 : 0;
        } else if (value < 0) {
          digits[sizeof digits - ++n] = '-';
        }
        put_field(s, digits + sizeof digits - n, n, width, left, left ? ' ' : pad);
        break;
      }
      case 'u':
      case 'X': {
        std::size_t n = digits_of(va_arg(args, unsigned), *p == 'X' ? 16 : 10, digits);
        put_field(s, digits + sizeof digits - n, n, width, left, left ? ' ' : pad);
        break;
      }
      case '%':
        put(s, "%", 1);
        break;
      default:  // no other conversion is used; the format checks say so
        return;
    }
    ++p;
  }
}

}  // namespace

TextSink& output_sink() {
  static TextSink output{SinkTo::kOutput, nullptr, 0, 0, 0};
  return output;
}

TextSink line_sink(char* room, std::size_t size) {
  room[0] = '\0';
  return {SinkTo::kLine, room, size, 0, 0};
}

bool sink_on_screen(const TextSink& sink) {
  return sink.to == SinkTo::kError ? terminal_error_is_screen() : terminal_output_is_screen();
}

void sink_text(TextSink& sink, const char* text) { put(sink, text, std::strlen(text)); }

void sink_bytes(TextSink& sink, const char* text, std::size_t n) { put(sink, text, n); }

void sink_byte(TextSink& sink, unsigned char byte) {
  char c = static_cast<char>(byte);
  put(sink, &c, 1, true);
}

// printf-style by design: the compiler checks every call's format.
void sink_format(TextSink& sink, const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
  va_list args;
  va_start(args, format);
  format_into(sink, format, args);
  va_end(args);
}

void print(const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
  va_list args;
  va_start(args, format);
  format_into(output_sink(), format, args);
  va_end(args);
}

void print_text(const char* text) { queue_output(text, std::strlen(text)); }

void print_text(const char* text, std::size_t n) { queue_output(text, n); }

void put_char(int c) {
  char byte = static_cast<char>(c);
  queue_output(&byte, 1);
}

void sink_pad(TextSink& sink, int column) {
  if (sink.columns >= column && sink.columns > 0) put(sink, " ", 1);
  if (sink.columns < column) put_padding(sink, ' ', static_cast<std::size_t>(column - sink.columns));
}

void hex_byte_text(unsigned byte, char* out) {
  out[0] = kHexDigits[(byte >> 4) & 0xF];
  out[1] = kHexDigits[byte & 0xF];
}
