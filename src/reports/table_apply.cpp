#include "reports/table_apply.h"

#include "console/console.h"
#include "tables/codes.h"
#include "tables/font_table.h"
#include "tables/graphics_items.h"

int show_table_changes(const DriverImage& image, const TableEdits& edits) {
  int changes = 0, hidden = 0;
  for (int entry = 0; entry < kPrinterEntries; ++entry) {
    std::uint8_t was = printer_entry(image, entry);
    if (!edits.printer_given[entry] || edits.printer[entry] == was) continue;
    ++changes;
    std::uint8_t code = edits.printer[entry];
    const char* name = font_name(entry + kFirstHostCode);
    bool outside = code != 0 && !in_editor_grid(code);
    if (outside) ++hidden;
    print("%s %02X  %02X -> %02X  %s%s\n", kPrinterWord,
          static_cast<unsigned>(entry + kFirstHostCode), static_cast<unsigned>(was),
          static_cast<unsigned>(code), name[0] ? name : "no character",
          outside ? " (not in the editor's grid)" : "");
  }
  for (int item = 0; item < kGraphicsItems; ++item) {
    std::uint8_t was = graphics_code(image, item);
    if (!edits.graphics_given[item] || edits.graphics[item] == was) continue;
    ++changes;
    print("%s %d  %02X -> %02X  %s\n", kGraphicsWord, item, static_cast<unsigned>(was),
          static_cast<unsigned>(edits.graphics[item]), graphics_item_name(item));
  }
  if (hidden > 0)
    print("The editor's grid shows printer codes 20 to EF only: it cannot show %d of these.\n",
          hidden);
  return changes;
}
