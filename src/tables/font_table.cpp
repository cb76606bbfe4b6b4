#include "tables/font_table.h"

#include <cstdint>

#include "tables/codes.h"

namespace {

// The 128 names in host code order, each ended by its '\0': one string
// rather than a table of pointers, which the DOS build holds in four bytes
// each.
constexpr char kNames[] =
    // 2x
    "Space\0" "expl mark\0" "doub quote\0" "pound sign\0" "dollar sign\0" "percent\0"
    "ampersand\0" "apostrophe\0" "left paren\0" "right paren\0" "asterisk\0" "plus sign\0"
    "comma\0" "dash\0" "period\0" "f slash\0"
    // 3x
    "0\0" "1\0" "2\0" "3\0" "4\0" "5\0" "6\0" "7\0" "8\0" "9\0"
    "colon\0" "s colon\0" "l than\0" "equals\0" "g than\0" "ques mk\0"
    // 4x
    "at sign\0" "A\0" "B\0" "C\0" "D\0" "E\0" "F\0" "G\0" "H\0" "I\0" "J\0" "K\0" "L\0" "M\0" "N\0" "O\0"
    // 5x
    "P\0" "Q\0" "R\0" "S\0" "T\0" "U\0" "V\0" "W\0" "X\0" "Y\0" "Z\0"
    "l brkt\0" "bslash\0" "r brkt\0" "circumf\0" "underl\0"
    // 6x
    "grave\0" "a\0" "b\0" "c\0" "d\0" "e\0" "f\0" "g\0" "h\0" "i\0" "j\0" "k\0" "l\0" "m\0" "n\0" "o\0"
    // 7x, 7F without a name
    "p\0" "q\0" "r\0" "s\0" "t\0" "u\0" "v\0" "w\0" "x\0" "y\0" "z\0"
    "l brc\0" "vert\0" "r brc\0" "tilde\0" "\0"
    // 8x
    "not used\0" "a-ring\0" "A-ring\0" "c-cedilla\0" "C-cedilla\0" "ae-ligit\0"
    "AE-ligit\0" "y-umlaut\0" "N-tilde\0" "a-acute\0" "not used\0" "e-acute\0"
    "i-acute\0" "not used\0" "o-acute\0" "u-acute\0"
    // 9x
    "a-umlaut\0" "e-umlaut\0" "i-umlaut\0" "o-umlaut\0" "u-umlaut\0" "a-circumfl\0"
    "e-circumfl\0" "i-circumfl\0" "o-circumfl\0" "u-circumfl\0" "a-grave\0" "e-grave\0"
    "i-grave\0" "o-grave\0" "u-grave\0" "n-tilde";

// The characters of 80 to 9F as Unicode code points (0: not used), for
// telling which of them a printer set prints.
const std::uint16_t kInternational[32] = {
    0,      0x00E5, 0x00C5, 0x00E7, 0x00C7, 0x00E6, 0x00C6, 0x00FF,  // 80
    0x00D1, 0x00E1, 0,      0x00E9, 0x00ED, 0,      0x00F3, 0x00FA,  // 88
    0x00E4, 0x00EB, 0x00EF, 0x00F6, 0x00FC, 0x00E2, 0x00EA, 0x00EE,  // 90
    0x00F4, 0x00FB, 0x00E0, 0x00E8, 0x00EC, 0x00F2, 0x00F9, 0x00F1,  // 98
};

// Where each name starts, found by the compiler: a look-up is one step,
// where walking past names cost DOS a report's time over again.
struct NameStarts {
  std::uint16_t at[kPrinterEntries];
};
constexpr NameStarts kStarts = [] {
  NameStarts starts{};
  std::uint16_t at = 0;
  for (int k = 0; k < kPrinterEntries; ++k) {
    starts.at[k] = at;
    while (kNames[at] != '\0') ++at;
    ++at;
  }
  return starts;
}();

}  // namespace

const char* font_name(int host_code) {
  if (host_code < kFirstHostCode || host_code > kLastHostCode) return "";
  return kNames + kStarts.at[host_code - kFirstHostCode];
}

bool host_is_letter(int host_code) {
  return host_code >= 0x81 && host_code <= kLastHostCode && host_code != 0x8A && host_code != 0x8D;
}

bool host_has_character(int host_code) {
  return (host_code >= kFirstHostCode && host_code <= 0x7E) || host_is_letter(host_code);
}

std::uint16_t host_unicode(int host_code) {
  if (host_code >= kFirstHostCode && host_code <= 0x7E) return static_cast<std::uint16_t>(host_code);
  return host_code >= 0x80 && host_code <= kLastHostCode ? kInternational[host_code - 0x80] : 0;
}

int host_code_of(std::uint16_t unicode) {
  for (int host = kFirstHostCode; host <= kLastHostCode; ++host)
    if (host_has_character(host) && host_unicode(host) == unicode) return host;
  return 0;
}
