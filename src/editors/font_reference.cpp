#include "editors/font_reference.h"

#include <cstring>

#include "console/console.h"

namespace {

// Each host code's name and the column where the screen's row starts it:
// the screen is laid out by hand, so the columns are kept as it has them.
// Packed: the DOS build's pointers are four bytes, and the table holds 128.
struct [[gnu::packed]] FontCell {
  const char* name;
  unsigned char column;
};

const FontCell kCells[kFontCodes] = {
    // 2x
    {"Space", 4}, {"expl mark", 4}, {"doub quote", 4}, {"pound sign", 4}, {"dollar sign", 4}, {"percent", 4},
    {"ampersand", 4}, {"apostrophe", 4}, {"left paren", 4}, {"right paren", 4}, {"asterisk", 4}, {"plus sign", 4},
    {"comma", 4}, {"dash", 4}, {"period", 4}, {"f slash", 4},
    // 3x
    {"0", 17}, {"1", 17}, {"2", 17}, {"3", 17}, {"4", 17}, {"5", 17},
    {"6", 17}, {"7", 17}, {"8", 17}, {"9", 17}, {"colon", 15}, {"s colon", 15},
    {"l than", 15}, {"equals", 15}, {"g than", 15}, {"ques mk", 15},
    // 4x
    {"at sign", 20}, {"A", 24}, {"B", 24}, {"C", 24}, {"D", 24}, {"E", 24},
    {"F", 24}, {"G", 24}, {"H", 24}, {"I", 24}, {"J", 24}, {"K", 24},
    {"L", 24}, {"M", 24}, {"N", 24}, {"O", 24},
    // 5x
    {"P", 30}, {"Q", 30}, {"R", 30}, {"S", 30}, {"T", 30}, {"U", 30},
    {"V", 30}, {"W", 30}, {"X", 30}, {"Y", 30}, {"Z", 30}, {"l brkt", 28},
    {"bslash", 28}, {"r brkt", 28}, {"circumf", 28}, {"underl", 28},
    // 6x
    {"grave", 34}, {"a", 36}, {"b", 36}, {"c", 36}, {"d", 36}, {"e", 36},
    {"f", 36}, {"g", 36}, {"h", 36}, {"i", 36}, {"j", 36}, {"k", 36},
    {"l", 36}, {"m", 36}, {"n", 36}, {"o", 36},
    // 7x
    {"p", 41}, {"q", 41}, {"r", 41}, {"s", 41}, {"t", 41}, {"u", 41},
    {"v", 41}, {"w", 41}, {"x", 41}, {"y", 41}, {"z", 41}, {"l brc", 39},
    {"vert", 39}, {"r brc", 39}, {"tilde", 39}, {"", 0},
    // 8x
    {"not used", 46}, {"a-ring", 46}, {"A-ring", 46}, {"c-cedilla", 46}, {"C-cedilla", 46}, {"ae-ligit", 46},
    {"AE-ligit", 46}, {"y-umlaut", 46}, {"N-tilde", 46}, {"a-acute", 46}, {"not used", 46}, {"e-acute", 46},
    {"i-acute", 46}, {"not used", 46}, {"o-acute", 46}, {"u-acute", 46},
    // 9x
    {"a-umlaut", 56}, {"e-umlaut", 56}, {"i-umlaut", 56}, {"o-umlaut", 56}, {"u-umlaut", 56}, {"a-circumfl", 56},
    {"e-circumfl", 56}, {"i-circumfl", 56}, {"o-circumfl", 56}, {"u-circumfl", 56}, {"a-grave", 56}, {"e-grave", 56},
    {"i-grave", 56}, {"o-grave", 56}, {"u-grave", 56}, {"n-tilde", 56},

};

}  // namespace

const char* font_name(int host_code) {
  if (host_code < kFirstFontCode || host_code >= kFirstFontCode + kFontCodes) return "";
  return kCells[host_code - kFirstFontCode].name;
}

bool host_is_letter(int host_code) {
  return host_code >= 0x81 && host_code <= 0x9F && host_code != 0x8A && host_code != 0x8D;
}

bool host_has_character(int host_code) {
  return (host_code >= 0x20 && host_code <= 0x7E) || host_is_letter(host_code);
}

void show_font_reference() {
  print("\n\n");
  print("The table below lists the fonts used by KALTO III by hex value.\n\n");
  print("      2x        3x     4x    5x    6x   7x       8x         9x\n\n");
  for (int row = 0; row < 16; ++row) {
    char line[80];
    line[0] = 'x';
    line[1] = "0123456789ABCDEF"[row];
    int at = 2;
    for (int first = kFirstFontCode; first < kFirstFontCode + kFontCodes; first += 16) {
      const FontCell& cell = kCells[first + row - kFirstFontCode];
      if (!cell.name[0]) continue;
      while (at < cell.column) line[at++] = ' ';
      std::size_t n = std::strlen(cell.name);
      std::memcpy(line + at, cell.name, n);
      at += static_cast<int>(n);
    }
    line[at] = '\0';
    print("%s\n", line);
  }
  print("\nPress any key to continue.\n\n");
  read_key();  // any key, even the end of input, returns to the editor
}
