// Text that comes from outside the program reaches a screen only as text: a
// control byte in it could move the cursor, overprint a line, set the
// window's title or start a terminal command.
#include "console/outside_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/characters.h"
#include "console/console_output.h"
#include "console/cp437.h"
#include "console/terminal.h"

namespace {

// Where shown text goes: standard output, or a message being built for
// standard error.
struct Sink {
  ErrorText* to;
};

constexpr Sink kOutput{nullptr};

void put_in(ErrorText& m, char c) {
  if (m.length + 1 >= sizeof m.text) return;
  m.text[m.length++] = c;
  m.text[m.length] = '\0';
}

void put(const Sink& s, unsigned char c) {
  if (s.to) put_in(*s.to, static_cast<char>(c));
  else put_char(c);
}

// Caret form: ^A for 01, ^[ for ESC, ^? for DEL.
void put_caret(const Sink& s, unsigned char c) {
  put(s, '^');
  put(s, c ^ 0x40);
}

// The form cat -v gives the other bytes: M- and the byte without its top bit.
void put_meta(const Sink& s, unsigned char c) {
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
bool put_if_control(const Sink& s, const unsigned char* p, std::size_t i, std::size_t n,
                    bool one_line) {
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

void put_filtered(const Sink& s, bool screen, const char* text, bool one_line) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  std::size_t n = std::strlen(text);
  if (!screen) {
    for (std::size_t i = 0; i < n; ++i) {
      if (one_line && is_line_end(p[i])) put_caret(s, p[i]);
      else put(s, p[i]);
    }
    return;
  }
  bool utf8 = terminal_locale_utf8();
  bool code_page = !utf8 && terminal_high_bytes_are_text();
  for (std::size_t i = 0; i < n;) {
    unsigned char c = p[i];
    if (c < 0x80) {
      if (!put_if_control(s, p, i, n, one_line)) put(s, c);
      ++i;
    } else if (std::size_t len = utf8 ? utf8_char_length(p + i, n - i) : 0; len > 0) {
      for (std::size_t k = 0; k < len; ++k) put(s, p[i + k]);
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

void put_outside_text(const char* text) {
  put_filtered(kOutput, terminal_output_is_screen(), text, false);
}

void put_outside_line(const char* text) {
  put_filtered(kOutput, terminal_output_is_screen(), text, true);
}

void error_text_add(ErrorText& m, const char* text) {
  for (; *text; ++text) put_in(m, *text);
}

void error_text_add_outside(ErrorText& m, const char* text) {
  put_filtered(Sink{&m}, terminal_error_is_screen(), text, false);
}

void error_text_add_number(ErrorText& m, unsigned number, unsigned base, unsigned digits) {
  char shown[12];
  unsigned n = 0;
  do shown[n++] = "0123456789ABCDEF"[number % base];
  while ((number /= base) > 0 || n < digits);
  while (n > 0) put_in(m, shown[--n]);
}

void put_printer_byte(unsigned char c) {
  bool screen = terminal_output_is_screen();
  bool no_character = c >= 0x80 && (terminal_locale_utf8() || (c < 0xA0 && !terminal_high_bytes_are_text()));
  if (screen && is_c0_or_del(c)) put_caret(kOutput, c);
  else if (screen && no_character) put_meta(kOutput, c);
  else put_char(c);
}

bool output_takes_as_c1(unsigned char c) {
  return c >= 0x80 && c < 0xA0 && terminal_output_is_screen() && !terminal_locale_utf8() &&
         !terminal_high_bytes_are_text();
}

void put_dos_text(const unsigned char* p, std::size_t n) {
  bool screen = terminal_output_is_screen();
  bool utf8 = screen && terminal_locale_utf8();
  bool code_page = terminal_high_bytes_are_text();
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = p[i];
    if (!screen) {
      // As it always was: control bytes but tab and line ends in caret form.
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') put_caret(kOutput, c);
      else put_char(c);
      continue;
    }
    if (put_if_control(kOutput, p, i, n, false)) continue;
    if (c >= 0x80 && utf8) {
      for (const char* glyph = cp437_utf8(c); *glyph; ++glyph)
        put_char(static_cast<unsigned char>(*glyph));
    } else if (c >= 0x80 && c < 0xA0 && !code_page) {
      put_meta(kOutput, c);
    } else {
      put_char(c);
    }
  }
}
