#include "console/format.h"

#include <cstdarg>
#include <cstring>

#include "console/output_queue.h"
#include "console/outside_text.h"

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// The digits of value in base 10 or 16 (upper case), at the end of buffer.
std::size_t digits_of(unsigned value, bool hex, char (&buffer)[12]) {
  std::size_t n = 0;
  if (hex) {
    do {
      buffer[sizeof buffer - ++n] = kHexDigits[value & 0xF];
      value >>= 4;
    } while (value != 0);
    return n;
  }
  do {
    buffer[sizeof buffer - ++n] = kHexDigits[value % 10];
    value /= 10;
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

// A number's field, padded to width: on the left unless left-aligned, with
// zeros when asked.
void put_number(TextSink& s, const char* text, std::size_t n, std::size_t width, bool left, char pad) {
  std::size_t fill = width > n ? width - n : 0;
  if (!left) sink_fill(s, pad, fill);
  sink_bytes(s, text, n);
  if (left) sink_fill(s, ' ', fill);
}

// The conversions the program uses, done here, need no C library.
void format_into(TextSink& s, const char* format, va_list& args) {
  // The string instructions, where DOS would loop over a screen's text; the
  // format's length once, not again for each run between conversions.
  const char* format_end = format + std::strlen(format);
  for (const char* p = format; *p;) {
    if (*p != '%') {
      std::size_t n = static_cast<std::size_t>(format_end - p);
      // NOLINTNEXTLINE(bugprone-not-null-terminated-result): a search, up to the terminator
      const char* percent = static_cast<const char*>(std::memchr(p, '%', n));
      std::size_t run = percent ? static_cast<std::size_t>(percent - p) : n;
      sink_bytes(s, p, run);
      p += run;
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
        // Padded by the bytes given, as printf pads: the program pads only
        // its own words, which the filter leaves as they are.
        const char* text = va_arg(args, const char*);
        std::size_t n = 0;
        while (n < precision && text[n]) ++n;
        std::size_t fill = width > n ? width - n : 0;
        if (!left) sink_fill(s, ' ', fill);
        if (s.one_line) sink_outside_line(s, text, n);
        else sink_outside(s, text, n);
        if (left) sink_fill(s, ' ', fill);
        break;
      }
      case 'c': {
        char c = static_cast<char>(va_arg(args, int));
        put_number(s, &c, 1, width, left, ' ');
        break;
      }
      case 'd': {
        int value = va_arg(args, int);
        unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
        std::size_t n = digits_of(magnitude, false, digits);
        if (value < 0 && pad == '0' && !left) {  // the sign before the zeros
          sink_bytes(s, "-", 1);
          width = width > 0 ? width - 1 : 0;
        } else if (value < 0) {
          digits[sizeof digits - ++n] = '-';
        }
        put_number(s, digits + sizeof digits - n, n, width, left, left ? ' ' : pad);
        break;
      }
      case 'u':
      case 'X': {
        std::size_t n = digits_of(va_arg(args, unsigned), *p == 'X', digits);
        put_number(s, digits + sizeof digits - n, n, width, left, left ? ' ' : pad);
        break;
      }
      case '%':
        sink_bytes(s, "%", 1);
        break;
      default:  // no other conversion is used; the format checks say so
        return;
    }
    ++p;
  }
}

}  // namespace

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

void print_heading(const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
  TextSink& out = output_sink();
  out.one_line = true;
  va_list args;
  va_start(args, format);
  format_into(out, format, args);
  va_end(args);
  out.one_line = false;
}

void say(const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
  char room[kMessageRoom];
  TextSink m = message_sink(room, sizeof room);
  va_list args;
  va_start(args, format);
  format_into(m, format, args);
  va_end(args);
  // A message cut short still ends its line.
  if (m.length + 1 == m.size) m.bytes[m.length - 1] = '\n';
  flush_output();  // what the screens said comes first
  write_standard_error(m.bytes, m.length);
}

const char* error_text(int error) { return std::strerror(error); }
