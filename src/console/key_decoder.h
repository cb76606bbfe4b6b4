// Keys from a keyboard: one whole UTF-8 character or one whole escape
// sequence per key, however slowly its bytes arrive. From a pipe or a file
// every byte is a key of its own, as it comes.
#pragma once

#include <cstddef>
#include <cstdint>

// Key codes above a byte's: a character of several UTF-8 bytes is
// kCharKey + its code point; the others name what no character does.
constexpr int kCharKey = 0x100;
constexpr int kBadKey = kCharKey + 0x110000;  // bytes that form no character
constexpr int kSequenceKey = kBadKey + 1;     // a cursor, function or Alt key
constexpr int kResumedKey = kBadKey + 2;      // no key: stopped and continued meanwhile

constexpr std::size_t kKeyBytesMax = 32;  // a longer escape sequence ends there

struct Key {
  int code = 0;  // a byte 0..0xFF, one of the codes above, or -1 at the end of input
  unsigned char bytes[kKeyBytesMax] = {};  // as they came
  std::size_t length = 0;
};

// Waits for the next key.
void read_decoded_key(Key& key);

// Forgets a byte read ahead of its key (for tests and in-memory sessions).
void reset_key_decoder();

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
