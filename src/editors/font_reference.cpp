#include "editors/font_reference.h"

#include "console/console.h"
#include "tables/codes.h"
#include "tables/font_table.h"

namespace {

// The screen is laid out by hand: in each column of sixteen host codes
// (2x to 9x) the one-character names start at one place and the longer
// names at another. The places are kept as the screen has them.
struct Column {
  unsigned char one_character;
  unsigned char longer;
};
const Column kColumns[kPrinterEntries / 16] = {
    {4, 4}, {17, 15}, {24, 20}, {30, 28}, {36, 34}, {41, 39}, {46, 46}, {56, 56},
};

}  // namespace

void show_font_reference() {
  print(
      "\n\n"
      "The table below lists the fonts used by KALTO III by hex value.\n"
      "\n"
      "      2x        3x     4x    5x    6x   7x       8x         9x\n"
      "\n");
  for (int row = 0; row < 16; ++row) {
    char room[80];
    TextSink line = line_sink(room, sizeof room);
    sink_format(line, "x%X", static_cast<unsigned>(row));
    for (int column = 0; column < kPrinterEntries / 16; ++column) {
      const char* name = font_name(kFirstHostCode + column * 16 + row);
      if (name[0] == '\0') continue;
      int start = name[1] == '\0' ? kColumns[column].one_character : kColumns[column].longer;
      if (line.columns < start) sink_pad(line, start);
      sink_text(line, name);
    }
    print_line(line, "\n");
  }
  print("\nPress any key to continue.\n\n");
  read_key();  // any key, even the end of input, returns to the editor
}
