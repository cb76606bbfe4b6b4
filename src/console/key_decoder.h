// Keys from a keyboard: one whole UTF-8 character or one whole escape
// sequence per key, however slowly its bytes arrive. From a pipe or a file
// every byte is a key of its own, as it comes.
#pragma once

#include <cstddef>

#include "console/characters.h"

constexpr std::size_t kKeyBytesMax = 32;  // a longer escape sequence ends there

struct Key {
  int code = 0;  // a byte 0..0xFF, a code of characters.h, or -1 at the end of input
  unsigned char bytes[kKeyBytesMax] = {};  // as they came
  std::size_t length = 0;
  std::size_t beyond = 0;  // bytes of a longer sequence that bytes had no room for
};

// Waits for the next key.
void read_decoded_key(Key& key);
