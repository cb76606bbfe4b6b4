// Text that comes from outside the program reaches a screen only as text: a
// control byte in it could move the cursor, overprint a line, set the
// window's title or start a terminal command.
#include "console/outside_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/characters.h"
#include "console/cp437.h"
#include "console/terminal.h"

namespace {

void put(TextSink& s, unsigned char c) { sink_byte(s, c); }

// Caret form: ^A for 01, ^[ for ESC, ^? for DEL.
void put_caret(TextSink& s, unsigned char c) {
  put(s, '^');
  put(s, c ^ 0x40);
}

// The form cat -v gives the other bytes: M- and the byte without its top bit.
void put_meta(TextSink& s, unsigned char c) {
  put(s, 'M');
  put(s, '-');
  unsigned char low = c & 0x7F;
  if (low < 0x20 || low == 0x7F) put_caret(s, low);
  else put(s, low);
}

bool is_c0_or_del(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool is_line_end(unsigned char c) { return c == '\n' || c == '\r'; }

// Control bytes of a line of text: every C0 byte but TAB and LF, a CR that
// does not end a line, DEL; with one_line LF and CR too. Shown in caret form.
bool put_if_control(TextSink& s, const unsigned char* p, std::size_t i, std::size_t n, bool one_line) {
  unsigned char c = p[i];
  if (!is_c0_or_del(c) || c == '\t') return false;
  if (!one_line && (c == '\n' || (c == '\r' && i + 1 < n && p[i + 1] == '\n'))) return false;
  put_caret(s, c);
  return true;
}

// The length of the well-formed UTF-8 character at p (at most n bytes) that
// is no C1 control, or 0.
std::size_t utf8_char_length(const unsigned char* p, std::size_t n) {
  Utf8Lead form = utf8_lead(p[0]);
  std::size_t need = static_cast<std::size_t>(form.need);
  if (need == 0 || n <= need) return 0;
  unsigned char low = p[0] == 0xC2 ? 0xA0 : form.low;  // C2 80..9F: U+0080..U+009F, C1
  unsigned char high = form.high;
  for (std::size_t i = 1; i <= need; ++i) {
    if (p[i] < low || p[i] > high) return 0;
    low = 0x80;
    high = 0xBF;
  }
  return need + 1;
}

// Unicode's format controls that reorder or hide text (the bidirectional
// overrides, embeddings and isolates, zero-width characters, the byte order
// mark), each three bytes in UTF-8: a name holding one could turn the rest
// of its line around.
bool is_format_control(const unsigned char* p, std::size_t len) {
  if (len != 3) return false;
  unsigned c = static_cast<unsigned>(p[0]) << 16 | static_cast<unsigned>(p[1]) << 8 | p[2];
  return (c >= 0xE2808B && c <= 0xE2808F) ||  // U+200B..U+200F
         (c >= 0xE280AA && c <= 0xE280AE) ||  // U+202A..U+202E
         (c >= 0xE281A0 && c <= 0xE281A4) ||  // U+2060..U+2064
         (c >= 0xE281A6 && c <= 0xE281A9) ||  // U+2066..U+2069
         c == 0xEFBBBF;                       // U+FEFF
}

void put_filtered(TextSink& s, const char* text, std::size_t n, bool one_line) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  if (!sink_on_screen(s)) {
    for (std::size_t i = 0; i < n; ++i) {
      if (one_line && is_line_end(p[i])) put_caret(s, p[i]);
      else put(s, p[i] == 0 ? '?' : p[i]);
    }
    return;
  }
  bool utf8 = terminal_locale_utf8();
  bool code_page = !utf8 && terminal_high_bytes_are_text();
  for (std::size_t i = 0; i < n;) {
    unsigned char c = p[i];
    if (c == 0) {
      put(s, '?');
      ++i;
    } else if (c < 0x80) {
      if (!put_if_control(s, p, i, n, one_line)) put(s, c);
      ++i;
    } else if (std::size_t len = utf8 ? utf8_char_length(p + i, n - i) : 0; len > 0) {
      // A format control shows as its bytes' marks, as a C1 control does.
      if (is_format_control(p + i, len))
        for (std::size_t k = 0; k < len; ++k) put_meta(s, p[i + k]);
      else
        sink_bytes(s, text + i, len);
      i += len;
    } else {
      // A C1 control, or in a UTF-8 locale a byte of no character.
      if (utf8 || (c < 0xA0 && !code_page)) put_meta(s, c);
      else put(s, c);
      ++i;
    }
  }
}

}  // namespace

void sink_outside(TextSink& sink, const char* text) { put_filtered(sink, text, std::strlen(text), false); }

void sink_outside_bytes(TextSink& sink, const char* text, std::size_t n) {
  put_filtered(sink, text, n, false);
}

void sink_outside_line(TextSink& sink, const char* text) {
  put_filtered(sink, text, std::strlen(text), true);
}

void sink_driver_text(TextSink& s, const unsigned char* p, std::size_t n) {
  bool screen = sink_on_screen(s);
  bool utf8 = screen && terminal_locale_utf8();
  bool code_page = terminal_high_bytes_are_text();
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = p[i];
    if (!screen) {
      // As it always was: control bytes but tab and line ends in caret form.
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') put_caret(s, c);
      else put(s, c);
      continue;
    }
    if (put_if_control(s, p, i, n, false)) continue;
    if (c >= 0x80 && utf8) sink_text(s, cp437_utf8(c));
    else if (c >= 0x80 && c < 0xA0 && !code_page) put_meta(s, c);
    else put(s, c);
  }
}

void put_outside_text(const char* text) {
  sink_outside(output_sink(), text);
}

void put_outside_line(const char* text) {
  sink_outside_line(output_sink(), text);
}

void put_driver_text(const unsigned char* bytes, std::size_t n) {
  sink_driver_text(output_sink(), bytes, n);
}

void put_printer_byte(unsigned char c) {
  TextSink& out = output_sink();
  bool screen = sink_on_screen(out);
  bool no_character = c >= 0x80 && (terminal_locale_utf8() || (c < 0xA0 && !terminal_high_bytes_are_text()));
  if (screen && is_c0_or_del(c)) put_caret(out, c);
  else if (screen && no_character) put_meta(out, c);
  else put(out, c);
}

bool output_takes_as_c1(unsigned char c) {
  return c >= 0x80 && c < 0xA0 && terminal_output_is_screen() && !terminal_locale_utf8() &&
         !terminal_high_bytes_are_text();
}
