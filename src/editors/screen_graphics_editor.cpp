#include "editors/screen_graphics_editor.h"

#include <cstdint>

#include "console/console.h"
#include "console/reply.h"

namespace {

// Each item's line after its number and code; the groups of items end in
// an empty line.
struct ItemLine {
  const char* text;
  bool group_ends;
};

const ItemLine kItemLines[kGraphicsItems] = {
    {"Bottom Left Elbow (3:00 clock face)    These are used to draw", false},
    {"Bottom Right Elbow (9:00 clock face)   lines and corners in", false},
    {"Top Left Elbow (3:30 clock face)       various KALTO III", false},
    {"Top Right Elbow (9:30 clock face)      displays, such as the", false},
    {"Horizontal segment                     box around HELP text.", false},
    {"Vertical segment", true},
    {"Top brace (3:30 clock face)            These fonts are paired to", false},
    {"Bottom brace (3:00 clock face)         link spouses in lists.", true},
    {"Bullet symbol                          Used in menus and lists", true},
    {"Panel separator                        Used in designation line", true},
};

void show_items(const DriverImage& image) {
  print("\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n");
  print("KALTO III requires certain fonts to construct its display. If\n");
  print("you are using a non-IBM or non-Zenith compatible terminal, you may\n");
  print("want to modify these to make the best use of terminal features.\n\n");
  print("ITEM HEX           DESCRIPTION                   USAGE\n\n");
  for (int item = 0; item < kGraphicsItems; ++item)
    print(" %d   %2X  %s\n%s", item, static_cast<unsigned>(graphics_code(image, item)),
          kItemLines[item].text, kItemLines[item].group_ends ? "\n" : "");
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
