#include "editors/screen_graphics_editor.h"

#include <cstdint>

#include "console/console.h"
#include "console/reply.h"

namespace {

// Each item's line, with "%2X" for its current code.
const char* const kItemLines[kGraphicsItems] = {
    " 0   %2X  Bottom Left Elbow (3:00 clock face)    These are used to draw\n",
    " 1   %2X  Bottom Right Elbow (9:00 clock face)   lines and corners in\n",
    " 2   %2X  Top Left Elbow (3:30 clock face)       various KALTO III\n",
    " 3   %2X  Top Right Elbow (9:30 clock face)      displays, such as the\n",
    " 4   %2X  Horizontal segment                     box around HELP text.\n",
    " 5   %2X  Vertical segment\n\n",
    " 6   %2X  Top brace (3:30 clock face)            These fonts are paired to\n",
    " 7   %2X  Bottom brace (3:00 clock face)         link spouses in lists.\n\n",
    " 8   %2X  Bullet symbol                          Used in menus and lists\n\n",
    " 9   %2X  Panel separator                        Used in designation line\n\n",
};

void show_items(const DriverImage& image) {
  print("\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n");
  print("KALTO III requires certain fonts to construct its display. If\n");
  print("you are using a non-IBM or non-Zenith compatible terminal, you may\n");
  print("want to modify these to make the best use of terminal features.\n\n");
  print("ITEM HEX           DESCRIPTION                   USAGE\n\n");
  for (int item = 0; item < kGraphicsItems; ++item) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    print(kItemLines[item], static_cast<unsigned>(graphics_code(image, item)));
#pragma GCC diagnostic pop
  }
}

// The item typed, 0..9, or -1 for Q, q or the end of input.
int ask_item() {
  for (;;) {
    print("\n\nEnter item number to change or \"Q\" to quit: ");
    int key = read_key_echo();
    if (key == kEndOfInput || key == 'q' || key == 'Q') return -1;
    if (key >= '0' && key <= '9') return key - '0';
  }
}

}  // namespace

void edit_screen_graphics(DriverImage& image) {
  for (;;) {
    show_items(image);
    int item = ask_item();
    if (item < 0) return;
    std::uint16_t code;
    // At the end of input the table stays as it was.
    if (!ask_hex_reply("\nEnter new hexadecimal code: ", 0, 0xFF, code)) return;
    set_graphics_code(image, item, static_cast<std::uint8_t>(code));
  }
}
