// Characters and the codes of keys: UTF-8 forms and the columns a terminal
// gives a character. No state and no input or output of its own, so that
// both the output and the key decoder can lean on it.
#pragma once

#include <cstddef>
#include <cstdint>

// Key codes above a byte's: a character of several UTF-8 bytes is
// kCharKey + its code point; the others name what no character does.
constexpr int kCharKey = 0x100;
constexpr int kBadKey = kCharKey + 0x110000;  // bytes that form no character
constexpr int kSequenceKey = kBadKey + 1;     // a cursor or function key
constexpr int kResumedKey = kBadKey + 2;      // no key: stopped and continued meanwhile

// How many columns a terminal gives the character: 1 or 2 where that is
// certain, 0 for controls and whatever may take another width.
int char_columns(std::uint32_t code_point);

// The columns a key's echo would take shown as itself; 0 when it must not
// be shown as itself.
int key_columns(int code);

// What a UTF-8 lead byte asks of the bytes after it: how many (0 when it is
// no lead byte) and the range of the first (no overlong forms, surrogates or
// code points above U+10FFFF).
struct Utf8Lead {
  int need;
  unsigned char low, high;
};
Utf8Lead utf8_lead(unsigned char lead);

// The UTF-8 bytes of a code point into out (room for 4); their count.
std::size_t utf8_encode(std::uint32_t code_point, char* out);
