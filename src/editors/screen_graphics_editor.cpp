#include "editors/screen_graphics_editor.h"

#include <cstdint>

#include "console/console.h"
#include "tables/codes.h"
#include "tables/graphics_items.h"

namespace {

// The usage text beside each item; an empty line follows the items that
// end a group.
struct Usage {
  const char* text;
  bool group_ends;
};

const Usage kUsage[kGraphicsItems] = {
    {"These are used to draw", false},
    {"lines and corners in", false},
    {"various KALTO III", false},
    {"displays, such as the", false},
    {"box around HELP text.", false},
    {"", true},
    {"These fonts are paired to", false},
    {"link spouses in lists.", true},
    {"Used in menus and lists", true},
    {"Used in designation line", true},
};

void show_items(const DriverImage& image) {
  print(
      "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"
      "KALTO III requires certain fonts to construct its display. If\n"
      "you are using a non-IBM or non-Zenith compatible terminal, you may\n"
      "want to modify these to make the best use of terminal features.\n"
      "\n"
      "ITEM HEX           DESCRIPTION                   USAGE\n"
      "\n");
  for (int item = 0; item < kGraphicsItems; ++item) {
    const Usage& usage = kUsage[item];
    print(" %d   %2X  ", item, static_cast<unsigned>(graphics_code(image, item)));
    if (usage.text[0])
      print("%-39s%s\n", graphics_item_name(item), usage.text);
    else
      print("%s\n", graphics_item_name(item));
    if (usage.group_ends) print("\n");
  }
}

// The item typed, 0..9, or -1 for Q, q, the end of input or the prompt
// ended by the user.
int ask_item() {
  for (;;) {
    print("\n\nEnter item number to change or \"Q\" to quit: ");
    int key = read_key_echo();
    if (key == kEndOfInput || key == kPromptEnded || key == 'q' || key == 'Q') return -1;
    if (key >= '0' && key <= '9') return key - '0';
  }
}

}  // namespace

void edit_screen_graphics(DriverImage& image) {
  show_items(image);
  for (;;) {
    int item = ask_item();
    if (item < 0) return;
    std::uint16_t code;
    Reply got = ask_hex_reply("\nEnter new hexadecimal code: ", 0, 0xFF, code);
    // Ended by the user: up one level only, to the item prompt, alone.
    if (got == Reply::kCancelled) continue;
    // At the end of input the table stays as it was.
    if (got == Reply::kEnded) return;
    set_graphics_code(image, item, static_cast<std::uint8_t>(code));
    show_items(image);
  }
}
