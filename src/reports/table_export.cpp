#include "reports/table_export.h"

#include "console/console.h"
#include "driver/table_text.h"
#include "reports/report_text.h"
#include "tables/codes.h"
#include "tables/font_table.h"
#include "tables/graphics_items.h"

void export_tables(const DriverImage& image, const char* shown_path) {
  print("# KALTO III console driver tables of ");
  print_path(shown_path);
  print("\n# %s HOST-CODE PRINTER-CODE, %s ITEM CODE: hexadecimal\n", kPrinterWord,
        kGraphicsWord);
  for (int entry = 0; entry < kPrinterEntries; ++entry) {
    int host = entry + kFirstHostCode;
    const char* name = font_name(host);
    print("%s %02X %02X   # %s\n", kPrinterWord, static_cast<unsigned>(host),
          static_cast<unsigned>(printer_entry(image, entry)), name[0] ? name : "no character");
  }
  for (int item = 0; item < kGraphicsItems; ++item)
    print("%s %d %02X   # %s\n", kGraphicsWord, item,
          static_cast<unsigned>(graphics_code(image, item)), graphics_item_name(item));
}
