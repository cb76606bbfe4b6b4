#include "console/key_decoder.h"

#include "console/console.h"
#include "console/terminal.h"

namespace {

constexpr int kNothing = -100;
int pushed = kNothing;  // read ahead of its key: the byte that ended the last one

int next_byte(int timeout_ms) {
  if (pushed != kNothing) {
    int b = pushed;
    pushed = kNothing;
    return b;
  }
  return terminal_read_byte(timeout_ms);
}

bool resume_pending = false;  // a continue that came inside a key: told after it

// A byte within a key: a stop and continue there does not cut the key.
int next_inner_byte(int timeout_ms) {
  for (;;) {
    int b = next_byte(timeout_ms);
    if (b != kInputResumed) return b;
    resume_pending = true;
  }
}

// Keeps b for the next key, unless it is the silence that ended this one.
void give_back(int b) {
  if (b != kInputTimedOut) pushed = b;
}

void add(Key& key, int b) {
  if (key.length < kKeyBytesMax) key.bytes[key.length++] = static_cast<unsigned char>(b);
}

// The continuation bytes of the UTF-8 character that lead starts. The
// character's code, or kBadKey (the bytes so far form the key; the one that
// broke the character is kept for the next key).
int read_utf8_rest(Key& key, int lead, int wait_ms) {
  Utf8Lead form = utf8_lead(static_cast<unsigned char>(lead));
  if (form.need == 0) return kBadKey;
  int need = form.need;
  int low = form.low;
  int high = form.high;
  std::uint32_t code = static_cast<std::uint32_t>(lead) & (0x3Fu >> need);
  for (int i = 0; i < need; ++i) {
    int b = next_inner_byte(wait_ms);
    if (b < low || b > high) {
      give_back(b);
      return kBadKey;
    }
    add(key, b);
    code = (code << 6) | static_cast<std::uint32_t>(b & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return kCharKey + static_cast<int>(code);
}

// After ESC: the rest of a sequence, each byte waited for as long as a slow
// link may take. A lone ESC is a key of its own.
int read_sequence_rest(Key& key, bool utf8) {
  int wait = terminal_escape_wait_ms();
  int b = next_inner_byte(wait);
  if (b < 0 || b == 0x1B) {  // ESC ESC: the first stood alone
    give_back(b);
    return 0x1B;
  }
  add(key, b);
  if (b == '[') {
    // CSI: parameter and intermediate bytes up to a final byte 40..7E.
    while (key.length < kKeyBytesMax) {
      int c = next_inner_byte(wait);
      if (c < 0x20 || c > 0x7E) {  // silence, the end, or a byte of no sequence
        give_back(c);
        break;
      }
      add(key, c);
      if (c >= 0x40) break;
    }
  } else if (b == 'O') {
    int c = next_inner_byte(wait);  // SS3: one final byte
    if (c >= 0x20 && c <= 0x7E) add(key, c);
    else give_back(c);
  } else if (utf8 && b >= 0x80) {
    (void)read_utf8_rest(key, b, wait);  // Alt with a character of several bytes
  }
  return kSequenceKey;  // Alt with a key, too
}

}  // namespace

Utf8Lead utf8_lead(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x80, 0xBF};
  if (lead == 0xE0) return {2, 0xA0, 0xBF};
  if (lead == 0xED) return {2, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {2, 0x80, 0xBF};
  if (lead == 0xF0) return {3, 0x90, 0xBF};
  if (lead == 0xF4) return {3, 0x80, 0x8F};
  if (lead >= 0xF1 && lead <= 0xF3) return {3, 0x80, 0xBF};
  return {0, 0, 0};
}

void reset_key_decoder() {
  pushed = kNothing;
  resume_pending = false;
}

void read_decoded_key(Key& key) {
  key.length = 0;
  int b = resume_pending ? kInputResumed : next_byte(-1);
  resume_pending = false;
  if (b == kInputResumed) {
    key.code = kResumedKey;
    return;
  }
  if (b < 0) {
    key.code = kInputEnded;
    return;
  }
  add(key, b);
  key.code = b;
  if (!terminal_input_is_keyboard()) return;
  bool utf8 = terminal_locale_utf8();
  if (b == 0x1B) key.code = read_sequence_rest(key, utf8);
  else if (b >= 0x80 && utf8) key.code = read_utf8_rest(key, b, terminal_escape_wait_ms());
}

int char_columns(std::uint32_t c) {
  struct Range {
    std::uint32_t first, last;
    int columns;
  };
  if (!kUtf8Possible) return c >= 0x20 && c <= 0x7E ? 1 : 0;
  // Ranges whose width every terminal agrees on; the rest count as unknown.
  static const Range kRanges[] = {
      {0x20, 0x7E, 1},       {0xA0, 0xAC, 1},       {0xAE, 0x2FF, 1},      {0x370, 0x482, 1},
      {0x48A, 0x52F, 1},     {0x1E00, 0x1FFF, 1},   {0x2010, 0x2027, 1},   {0x2030, 0x205E, 1},
      {0x20A0, 0x20C0, 1},   {0x2190, 0x21FF, 1},   {0x2200, 0x22FF, 1},   {0x2500, 0x25FF, 1},
      {0x1100, 0x115F, 2},   {0x2E80, 0x303E, 2},   {0x3041, 0x33FF, 2},   {0x3400, 0x4DBF, 2},
      {0x4E00, 0x9FFF, 2},   {0xA000, 0xA4CF, 2},   {0xAC00, 0xD7A3, 2},   {0xF900, 0xFAFF, 2},
      {0xFE30, 0xFE4F, 2},   {0xFF01, 0xFF60, 2},   {0xFFE0, 0xFFE6, 2},   {0x20000, 0x2FFFD, 2},
      {0x30000, 0x3FFFD, 2},
  };
  for (const Range& r : kRanges)
    if (c >= r.first && c <= r.last) return r.columns;
  return 0;
}

int key_columns(int code) {
  if (code >= 0x20 && code <= 0x7E) return 1;
  if (code >= kCharKey && code < kBadKey)
    return char_columns(static_cast<std::uint32_t>(code - kCharKey));
  // A byte of a single-byte character set: A0..FF are its letters and signs.
  if (code >= 0xA0 && code <= 0xFF && !terminal_locale_utf8()) return 1;
  return 0;
}

std::size_t utf8_encode(std::uint32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}
