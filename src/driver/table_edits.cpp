#include "driver/table_edits.h"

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

int printer_entry_against(const DriverImage& image, const TableEdits& edits, int item) {
  std::size_t printer_at = image.bytes[kPrinterOffsetAt] | image.bytes[kPrinterOffsetAt + 1] << 8;
  std::size_t graphics_at = image.bytes[kGraphicsOffsetAt] | image.bytes[kGraphicsOffsetAt + 1] << 8;
  std::size_t k = graphics_at + static_cast<std::size_t>(item) - printer_at;  // huge when before
  if (!edits.graphics_given[item] || k >= static_cast<std::size_t>(kPrinterEntries) ||
      !edits.printer_given[k] || edits.printer[k] == edits.graphics[item])
    return -1;
  return static_cast<int>(k);
}
