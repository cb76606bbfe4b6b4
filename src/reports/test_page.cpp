#include "reports/test_page.h"

#include "console/console.h"
#include "platform_facts.h"
#include "reports/report_text.h"
#include "tables/codes.h"
#include "tables/font_table.h"

namespace {

// What a printer expects, whatever the platform: CR LF.
constexpr const char* kEnd = kPrinterLineEnd;

// The command as the printer manuals write it ("ESC ( 8 U", "ESC R 2"),
// then its bytes: after ESC its name up to a letter or "@" as characters,
// then its parameters as numbers.
void print_command(const std::uint8_t* bytes, int length) {
  bool parameters = false;
  for (int i = 0; i < length; ++i) {
    std::uint8_t byte = bytes[i];
    if (i > 0) print(" ");
    if (byte == 0x1B) {
      print("ESC");
      parameters = false;
    } else if (!parameters && byte > 0x20 && byte < 0x7F) {
      print("%c", byte);
      parameters = byte == '@' || ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z');
    } else {
      print("%u", static_cast<unsigned>(byte));
    }
  }
  print(" (");
  for (int i = 0; i < length; ++i) print(i > 0 ? " %02X" : "%02X", static_cast<unsigned>(bytes[i]));
  print(")");
}

}  // namespace

void print_test_page(const DriverImage& image, const char* shown_path, const PrinterSet* set,
                     const PrinterSetup* setup) {
  // A reset throws away a page begun, so it goes out before anything else.
  // The page's own words follow in the printer's set as it was, each line
  // ended, and then the command that selects the set; after it only the
  // rows, whose bytes are meant for that set.
  bool selects = set && setup;
  const PrinterCommand* command = selects ? &setup->command : nullptr;
  if (selects) {
    for (int i = 0; i < command->reset; ++i) put_printer_byte(command->bytes[i]);
    print("Sent first: %s ", printer_family_name(setup->family));
    if (command->reset) {
      print_command(command->bytes, command->reset);
      print(", after these lines ");
    }
    print_command(command->bytes + command->reset, command->length - command->reset);
    print(" for %s%s", set->name, kEnd);
  }
  print_heading("KALTO III printer test page: %s", shown_path);
  print("%s", kEnd);
  if (set) print("After each byte: what %s prints there.%s", set->name, kEnd);
  print("%s", kEnd);
  if (selects)
    for (int i = command->reset; i < command->length; ++i) put_printer_byte(command->bytes[i]);
  for (int host = kFirstHostCode; host < kFirstHostCode + kPrinterEntries; ++host) {
    if (!host_has_character(host)) continue;
    std::uint8_t code = printer_entry(image, host - kFirstHostCode);
    print("%02X  %-11s : ", static_cast<unsigned>(host), font_name(host));
    if (code == 0) {
      print("(none)%s", kEnd);
      continue;
    }
    put_printer_byte(code);  // the byte itself: the point of the page
    if (set) {
      Printed printed = printed_at(*set, code);
      print("       %s", printed_name(printed));
    }
    print("%s", kEnd);
  }
  print("%sLetters:", kEnd);
  for (int host = kFirstHostCode; host < kFirstHostCode + kPrinterEntries; ++host) {
    if (!host_is_letter(host)) continue;
    std::uint8_t code = printer_entry(image, host - kFirstHostCode);
    print(" ");
    put_printer_byte(code == 0 ? ' ' : code);
  }
  print("%s", kEnd);
  put_printer_byte('\f');
}
