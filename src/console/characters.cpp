#include "console/characters.h"

#include "console/terminal.h"
#include "platform_facts.h"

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
