#include "editors/printer_map_editor.h"

#include <cstdint>

#include "console/console.h"
#include "editors/font_reference.h"
#include "tables/codes.h"

namespace {

void show_printer_grid(const DriverImage& image) {
  print(
      "\n\n"
      "The table below shows current console driver values. The combined row and\n"
      "column values designate the hex code expected by the printer, while the\n"
      "values in the table represent the codes used by KALTO III.\n"
      "\n"
      "    x0  x1  x2  x3  x4  x5  x6  x7  x8  x9  xA  xB  xC  xD  xE  xF\n");
  // The lowest host code that holds each printer code (0: none): one pass
  // over the map instead of one search per cell.
  std::uint8_t codes[kPrinterEntries];
  printer_entries(image, codes);
  std::uint8_t holder[256] = {};
  for (int entry = kPrinterEntries - 1; entry >= 0; --entry)
    holder[codes[entry]] = static_cast<std::uint8_t>(entry + kFirstHostCode);
  // Each row: "2x", then a cell of four columns for each code.
  for (unsigned row = kFirstGridCode / 16; row <= kLastGridCode / 16; ++row) {
    const char label[2] = {"0123456789ABCDEF"[row], 'x'};  // "2x": rows 2x to Ex
    print_hex_row(label, 2, holder + static_cast<std::size_t>(row) * 16, 16);
  }
}

void assign(DriverImage& image, std::uint16_t printer_code, std::uint16_t host_code) {
  // Clear first, so a printer code belongs to one host code at most. The
  // map is read again after each change: a table lying over its own offset
  // field moves with it.
  std::uint8_t codes[kPrinterEntries];
  printer_entries(image, codes);
  for (int entry = 0; entry < kPrinterEntries; ++entry) {
    if (codes[entry] != printer_code) continue;
    set_printer_entry(image, entry, 0);
    printer_entries(image, codes);
  }
  set_printer_entry(image, host_code - kFirstHostCode, static_cast<std::uint8_t>(printer_code));
}

}  // namespace

void edit_printer_map(DriverImage& image) {
  for (;;) {
    show_printer_grid(image);
    for (;;) {
      print(
          "\n\n"
          "KALTO III uses ASCII fonts from 20 to 7F and normally overstrikes to compose\n"
          "international fonts. When you install the SPECIAL international print option,\n"
          "however, international fonts are mapped into 80 through 9F.\n"
          "\n"
          "Enter \"Q\", \"?\" to view KALTO III font table, or the a printer code: ");
      char reply[3];
      if (read_token(reply, 2) < 0) return;  // end of input, or ended by the user: as Q
      if (reply[0] == '?') {
        show_font_reference();
        break;
      }
      if (reply[0] == 'Q' || reply[0] == 'q') return;
      std::uint16_t printer_code;
      if (parse_hex(reply, printer_code) != 1 || !in_editor_grid(printer_code)) continue;
      std::uint16_t host_code;
      Reply got = ask_hex_reply("Enter KALTO III code: ", kFirstHostCode, kLastHostCode, host_code);
      // Ended by the user: up one level only, to the printer-code prompt.
      if (got == Reply::kCancelled) continue;
      if (got == Reply::kEnded) return;  // end of input: map unchanged
      assign(image, printer_code, host_code);
      break;
    }
  }
}
