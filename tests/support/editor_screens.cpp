/*
 * Builds the expected text of the table editors' screens and prompts as plain strings. Most are
 * fixed literals, but two are filled in: the printer map takes its rows from a data file through
 * data_section, and the graphics screen formats its codes with hex2. No state is kept between
 * calls. Prompts have functions of their own, so a caller has to append them to the screen they
 * follow.
 */
#include "editor_screens.h"

#include <gtest/gtest.h>

#include "data_section.h"

namespace {

// Upper-case hex, at least two characters, space padded on the left.
std::string hex2(unsigned value) {
  const char* digits = "0123456789ABCDEF";
  std::string text;
  // The loop body runs once even for zero, so 0 gives " 0" and not two blanks. Digits come lowest
  // first and go in at the front: 0xC4 yields "4", then "C4", while 0x0A yields "A" and is padded
  // to " A".
  do {
    text.insert(text.begin(), digits[value % 16]);
    value /= 16;
  } while (value != 0);
  if (text.size() < 2) text.insert(text.begin(), ' ');
  return text;
}

}  // namespace

std::string printer_map_screen(const std::string& grid_name) {
  std::string screen =
      "\n\n"
      "The table below shows current console driver values. The combined row and\n"
      "column values designate the hex code expected by the printer, while the\n"
      "values in the table represent the codes used by KALTO III.\n"
      "\n"
      "    x0  x1  x2  x3  x4  x5  x6  x7  x8  x9  xA  xB  xC  xD  xE  xF\n";
  // KALTOMOD_TEST_DATA has to be a string literal, because it is joined to the file name by
  // standing next to it.
  const std::string path = KALTOMOD_TEST_DATA "/printer_map_grids.txt";
  int rows = 0;
  for (std::string line : data_section(path, grid_name)) {
    // The '|' closes a row, so blanks before it count as part of the row. Rows are never empty
    // here, since data_section stops at an empty line, which makes back() and pop_back() valid.
    // The check does not end the test: a row without the mark is reported and still loses its last
    // character.
    EXPECT_EQ(line.back(), '|') << grid_name << ": " << line;
    line.pop_back();
    screen += line + "\n";
    ++rows;
  }
  // A missing file or an unknown grid name gives zero rows without any other error, so this count
  // is what reveals it.
  EXPECT_EQ(rows, 13) << "grid [" << grid_name << "] in " << path;
  return screen;
}

std::string printer_code_prompt() {
  return "\n\n"
         "KALTO III uses ASCII fonts from 20 to 7F and normally overstrikes to compose\n"
         "international fonts. When you install the SPECIAL international print option,\n"
         "however, international fonts are mapped into 80 through 9F.\n"
         "\n"
         "Enter \"Q\", \"?\" to view KALTO III font table, or the a printer code: ";
}

std::string host_code_prompt() { return "Enter KALTO III code: "; }

std::string font_reference_screen() {
  return "\n\n"
         "The table below lists the fonts used by KALTO III by hex value.\n\n"
         "      2x        3x     4x    5x    6x   7x       8x         9x\n\n"
         "x0  Space        0  at sign   P   grave  p    not used  a-umlaut\n"
         "x1  expl mark    1      A     Q     a    q    a-ring    e-umlaut\n"
         "x2  doub quote   2      B     R     b    r    A-ring    i-umlaut\n"
         "x3  pound sign   3      C     S     c    s    c-cedilla o-umlaut\n"
         "x4  dollar sign  4      D     T     d    t    C-cedilla u-umlaut\n"
         "x5  percent      5      E     U     e    u    ae-ligit  a-circumfl\n"
         "x6  ampersand    6      F     V     f    v    AE-ligit  e-circumfl\n"
         "x7  apostrophe   7      G     W     g    w    y-umlaut  i-circumfl\n"
         "x8  left paren   8      H     X     h    x    N-tilde   o-circumfl\n"
         "x9  right paren  9      I     Y     i    y    a-acute   u-circumfl\n"
         "xA  asterisk   colon    J     Z     j    z    not used  a-grave\n"
         "xB  plus sign  s colon  K   l brkt  k  l brc  e-acute   e-grave\n"
         "xC  comma      l than   L   bslash  l  vert   i-acute   i-grave\n"
         "xD  dash       equals   M   r brkt  m  r brc  not used  o-grave\n"
         "xE  period     g than   N   circumf n  tilde  o-acute   u-grave\n"
         "xF  f slash    ques mk  O   underl  o         u-acute   n-tilde\n"
         "\nPress any key to continue.\n\n";
}

std::string graphics_screen(const GraphicsCodes& c) {
  // Each code fills two columns whatever its value, which keeps the descriptions aligned: item 3
  // with code 0xBF becomes " 3   BF  ", with code 7 " 3    7  ".
  auto item = [&](int k) { return " " + std::to_string(k) + "   " + hex2(c[k]) + "  "; };
  // Parentheses matter here: braces would make a string of two characters instead of sixteen
  // newlines.
  return std::string(16, '\n') +
         "KALTO III requires certain fonts to construct its display. If\n"
         "you are using a non-IBM or non-Zenith compatible terminal, you may\n"
         "want to modify these to make the best use of terminal features.\n\n"
         "ITEM HEX           DESCRIPTION                   USAGE\n\n" +
         item(0) + "Bottom Left Elbow (3:00 clock face)    These are used to draw\n" +
         item(1) + "Bottom Right Elbow (9:00 clock face)   lines and corners in\n" +
         item(2) + "Top Left Elbow (3:30 clock face)       various KALTO III\n" +
         item(3) + "Top Right Elbow (9:30 clock face)      displays, such as the\n" +
         item(4) + "Horizontal segment                     box around HELP text.\n" +
         item(5) + "Vertical segment\n\n" +
         item(6) + "Top brace (3:30 clock face)            These fonts are paired to\n" +
         item(7) + "Bottom brace (3:00 clock face)         link spouses in lists.\n\n" +
         item(8) + "Bullet symbol                          Used in menus and lists\n\n" +
         item(9) + "Panel separator                        Used in designation line\n\n";
}

std::string item_prompt() { return "\n\nEnter item number to change or \"Q\" to quit: "; }

std::string code_prompt() { return "\nEnter new hexadecimal code: "; }
