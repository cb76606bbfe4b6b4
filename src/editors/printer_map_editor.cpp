#include "editors/printer_map_editor.h"

#include <cstdint>

#include "console/console.h"
#include "console/reply.h"
#include "editors/font_reference.h"
#include "tables/codes.h"

namespace {

void show_map(const DriverImage& image) {
  print("\n\n%s\n%s\n%s\n\n%s\n",
        "The table below shows current console driver values. The combined row and",
        "column values designate the hex code expected by the printer, while the",
        "values in the table represent the codes used by KALTO III.",
        "    x0  x1  x2  x3  x4  x5  x6  x7  x8  x9  xA  xB  xC  xD  xE  xF");
  // The lowest host code that holds each printer code: one pass over the
  // map instead of one search per cell.
  int holder[256];
  for (int& h : holder) h = -1;
  for (int entry = kPrinterEntries - 1; entry >= 0; --entry)
    holder[printer_entry(image, entry)] = entry;
  for (unsigned row = kFirstGridCode / 16; row <= kLastGridCode / 16; ++row) {
    print("%Xx", row);
    for (unsigned column = 0; column < 16; ++column) {
      int entry = holder[row * 16 + column];
      if (entry >= 0)
        print("  %2X", static_cast<unsigned>(entry + kFirstHostCode));
      else
        print("    ");
    }
    print("\n");
  }
}

void assign(DriverImage& image, std::uint16_t printer_code, std::uint16_t host_code) {
  // Clear first, so a printer code belongs to one host code at most.
  for (int entry = 0; entry < kPrinterEntries; ++entry)
    if (printer_entry(image, entry) == printer_code) set_printer_entry(image, entry, 0);
  set_printer_entry(image, host_code - kFirstHostCode, static_cast<std::uint8_t>(printer_code));
}

}  // namespace

void edit_printer_map(DriverImage& image) {
  for (;;) {
    show_map(image);
    for (;;) {
      print("\n\n%s\n%s\n%s\n\n%s",
            "KALTO III uses ASCII fonts from 20 to 7F and normally overstrikes to compose",
            "international fonts. When you install the SPECIAL international print option,",
            "however, international fonts are mapped into 80 through 9F.",
            "Enter \"Q\", \"?\" to view KALTO III font table, or the a printer code: ");
      char reply[3];
      if (read_token(reply, 2) < 0) return;  // end of input: leave as Q would
      if (reply[0] == '?') {
        show_font_reference();
        break;
      }
      if (reply[0] == 'Q' || reply[0] == 'q') return;
      std::uint16_t printer_code;
      if (parse_hex(reply, printer_code) != 1 || !in_editor_grid(printer_code)) continue;
      std::uint16_t host_code;
      if (!ask_hex_reply("Enter KALTO III code: ", kFirstHostCode, kLastHostCode, host_code))
        return;  // end of input: map unchanged
      assign(image, printer_code, host_code);
      break;
    }
  }
}
