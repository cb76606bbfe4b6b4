// Text that comes from outside the program reaches a screen only as text: a
// control byte in it could move the cursor, overprint a line, set the
// window's title or start a terminal command.
#include "console/outside_text.h"

#include <cstddef>
#include <cstdint>

#include "console/characters.h"
#include "console/cp437.h"
#include "console/terminal.h"

namespace {

void put_mark(TextSink& s, const char* mark, std::size_t n) { sink_bytes(s, mark, n, true); }

// Caret form: ^A for 01, ^[ for ESC, ^? for DEL.
void put_caret(TextSink& s, unsigned char c) {
  const char mark[2] = {'^', static_cast<char>(c ^ 0x40)};
  put_mark(s, mark, 2);
}

// The form cat -v gives the other bytes: M- and the byte without its top bit.
void put_meta(TextSink& s, unsigned char c) {
  unsigned char low = c & 0x7F;
  bool control = low < 0x20 || low == 0x7F;
  const char mark[4] = {'M', '-', control ? '^' : static_cast<char>(low),
                        static_cast<char>(low ^ 0x40)};
  put_mark(s, mark, control ? 4 : 3);
}

bool is_c0_or_del(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool is_line_end(unsigned char c) { return c == '\n' || c == '\r'; }

// Whether the byte at p[i] of a line of text is a control byte to show in
// caret form on a screen: every C0 byte but TAB and LF, a CR that does not
// end a line, DEL; with one_line LF and CR too.
bool is_control(const unsigned char* p, std::size_t i, std::size_t n, bool one_line) {
  unsigned char c = p[i];
  if (!is_c0_or_del(c) || c == '\t') return false;
  return one_line || !(c == '\n' || (c == '\r' && i + 1 < n && p[i + 1] == '\n'));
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

// The bytes that go as they are, in runs; a mark for each other one.
void put_filtered(TextSink& s, const char* text, std::size_t n, bool one_line) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  bool screen = sink_on_screen(s);
  bool utf8 = screen && terminal_locale_utf8();
  bool code_page = terminal_high_bytes_are_text();
  std::size_t from = 0;  // the run not yet put
  for (std::size_t i = 0; i < n;) {
    unsigned char c = p[i];
    if (c >= 0x20 && c < 0x7F) {  // printable ASCII goes as it is everywhere
      ++i;
      continue;
    }
    std::size_t plain = 1;  // the bytes at i that go as they are, or 0
    if (!screen) plain = one_line && is_line_end(c) ? 0 : 1;
    else if (c < 0x80) plain = is_control(p, i, n, one_line) ? 0 : 1;
    else if (utf8) plain = utf8_char_length(p + i, n - i);  // a C1 control or no character: 0
    else if (c < 0xA0 && !code_page) plain = 0;
    // A format control shows as its bytes' marks, as a C1 control does.
    std::size_t marked = 1;
    if (utf8 && is_format_control(p + i, plain)) {
      marked = plain;
      plain = 0;
    }
    if (plain > 0) {
      i += plain;
      continue;
    }
    // Columns: a UTF-8 character one where the screen shows UTF-8; else
    // each byte one, as the line's own bytes count.
    sink_bytes(s, text + from, i - from, !utf8);
    if (c < 0x80) put_caret(s, c);
    else
      for (std::size_t k = 0; k < marked; ++k) put_meta(s, p[i + k]);
    i += marked;
    from = i;
  }
  sink_bytes(s, text + from, n - from, !utf8);
}

}  // namespace

void sink_outside(TextSink& sink, const char* text, std::size_t n) { put_filtered(sink, text, n, false); }

void sink_outside_line(TextSink& sink, const char* text, std::size_t n) {
  put_filtered(sink, text, n, true);
}

void put_driver_text(const unsigned char* p, std::size_t n) {
  TextSink& s = output_sink();
  bool screen = sink_on_screen(s);
  bool utf8 = screen && terminal_locale_utf8();
  bool code_page = terminal_high_bytes_are_text();
  // The bytes that go as they are, in runs: a call a byte costs DOS more
  // than the whole banner's text.
  std::size_t from = 0;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = p[i];
    bool plain;
    if (!screen)  // as it always was: control bytes but tab and line ends in caret form
      plain = c >= 0x20 || c == '\t' || c == '\n' || c == '\r';
    else
      plain = !is_control(p, i, n, false) && !(c >= 0x80 && (utf8 || (c < 0xA0 && !code_page)));
    if (plain) continue;
    sink_bytes(s, reinterpret_cast<const char*>(p + from), i - from, true);
    from = i + 1;
    if (c < 0x80) put_caret(s, c);
    else if (utf8) sink_text(s, cp437_utf8(c));
    else put_meta(s, c);
  }
  sink_bytes(s, reinterpret_cast<const char*>(p + from), n - from, true);
}

void put_printer_byte(unsigned char c) {
  TextSink& out = output_sink();
  bool screen = sink_on_screen(out);
  bool no_character = c >= 0x80 && (terminal_locale_utf8() || (c < 0xA0 && !terminal_high_bytes_are_text()));
  if (screen && is_c0_or_del(c)) put_caret(out, c);
  else if (screen && no_character) put_meta(out, c);
  else sink_byte(out, c);
}

void sink_graphics_byte(TextSink& sink, unsigned char c) {
  bool c1 = c >= 0x80 && c < 0xA0 && sink_on_screen(sink) && !terminal_locale_utf8() &&
            !terminal_high_bytes_are_text();
  sink_byte(sink, is_c0_or_del(c) || c1 ? '?' : c);
}
