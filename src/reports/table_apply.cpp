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

void apply_table_edits(DriverImage& image, const TableEdits& edits) {
  for (int entry = 0; entry < kPrinterEntries; ++entry)
    if (edits.printer_given[entry]) set_printer_entry(image, entry, edits.printer[entry]);
  for (int item = 0; item < kGraphicsItems; ++item)
    if (edits.graphics_given[item]) set_graphics_code(image, item, edits.graphics[item]);
}

int edit_changing_byte(const DriverImage& image, const TableEdits& edits, std::size_t at,
                       bool printer) {
  // The offset fields lie inside any image that loaded.
  std::size_t field = printer ? kPrinterOffsetAt : kGraphicsOffsetAt;
  std::size_t k = at - (image.bytes[field] | image.bytes[field + 1] << 8);  // huge when before
  const bool* given = printer ? edits.printer_given : edits.graphics_given;
  const std::uint8_t* value = printer ? edits.printer : edits.graphics;
  std::size_t count = printer ? kPrinterEntries : kGraphicsItems;
  if (at >= image.size || k >= count || !given[k] || value[k] == image.bytes[at]) return -1;
  return static_cast<int>(k);
}
