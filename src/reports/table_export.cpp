#include "reports/table_export.h"

#include "console/console.h"
#include "driver/table_text.h"
#include "presets/presets.h"
#include "reports/report_text.h"
#include "tables/codes.h"
#include "tables/font_table.h"
#include "tables/graphics_items.h"

void export_tables(const DriverImage& image, const char* shown_path) {
  // The path on one line: a comment line of the table file stays one.
  print_heading("# KALTO III console driver tables of %s\n", shown_path);
  print("# %s HOST-CODE PRINTER-CODE, %s ITEM CODE: hexadecimal\n", kPrinterWord,
        kGraphicsWord);
  for (int entry = 0; entry < kPrinterEntries; ++entry)
    export_printer_entry(entry, printer_entry(image, entry));
  for (int item = 0; item < kGraphicsItems; ++item) export_graphics_item(item, graphics_code(image, item));
}

void export_printer_entry(int entry, std::uint8_t code) {
  int host = entry + kFirstHostCode;
  const char* name = font_name(host);
  print("%s %02X %02X   # %s\n", kPrinterWord, static_cast<unsigned>(host), static_cast<unsigned>(code),
        name[0] ? name : "no character");
}

void export_graphics_item(int item, std::uint8_t code) {
  print("%s %d %02X   # %s\n", kGraphicsWord, item, static_cast<unsigned>(code), graphics_item_name(item));
}

void list_presets() {
  for (int i = 0; i < kPresetCount; ++i) {
    const PresetData& p = kPresetData[i];
    print("%-20s %s", p.name, p.description);
    if (p.also[0]) print(" (also %s)", p.also);
    if (const char* note = dosbox_x_note(p)) print("; %s", note);
    print("\n");
  }
}

void print_preset(const PresetData& preset) {
  for (const char* at = preset.header; *at; ++at) {
    if (*at == kHeaderTitle) print("# %s: %s", preset.name, preset.description);
    else print("%s", kPresetHeaderLines[static_cast<unsigned char>(*at) - kHeaderPooled]);
    print("\n");
  }
  TableEdits edits;
  preset_edits(preset, edits);
  for (int entry = 0; entry < kPrinterEntries; ++entry)
    if (edits.printer_given[entry]) export_printer_entry(entry, edits.printer[entry]);
  for (int item = 0; item < kGraphicsItems; ++item)
    if (edits.graphics_given[item]) export_graphics_item(item, edits.graphics[item]);
}
