#include "reports/test_page.h"

#include "console/console.h"
#include "platform_facts.h"
#include "reports/report_text.h"
#include "tables/codes.h"
#include "tables/font_table.h"

namespace {

// What a printer expects, whatever the platform: CR LF.
constexpr const char* kEnd = kPrinterLineEnd;

// The command as the printer manuals write it ("ESC ( 8 U"), then its bytes.
void print_command(const PrinterCommand& command) {
  for (int i = 0; i < command.length; ++i) {
    std::uint8_t byte = command.bytes[i];
    if (i > 0) put_char(' ');
    if (byte == 0x1B)
      print("ESC");
    else if (byte > 0x20 && byte < 0x7F)
      put_char(byte);
    else
      print("%u", static_cast<unsigned>(byte));
  }
  print(" (");
  for (int i = 0; i < command.length; ++i) print(i > 0 ? " %02X" : "%02X", static_cast<unsigned>(command.bytes[i]));
  print(")");
}

}  // namespace

void print_test_page(const DriverImage& image, const char* shown_path, const PrinterSet* set,
                     const PrinterSetup* setup) {
  if (set && setup) {
    for (int i = 0; i < setup->command.length; ++i) put_char(setup->command.bytes[i]);
    print("Sent first: %s ", printer_family_name(setup->family));
    print_command(setup->command);
    print(" for %s%s", set->name, kEnd);
  }
  print("KALTO III printer test page: ");
  print_path(shown_path);
  print("%s", kEnd);
  if (set) print("After each byte: what %s prints there.%s", set->name, kEnd);
  print("%s", kEnd);
  for (int host = kFirstHostCode; host < kFirstHostCode + kPrinterEntries; ++host) {
    if (!host_has_character(host)) continue;
    std::uint8_t code = printer_entry(image, host - kFirstHostCode);
    print("%02X  %-11s : ", static_cast<unsigned>(host), font_name(host));
    if (code == 0) {
      print("(none)%s", kEnd);
      continue;
    }
    put_char(code);  // the byte itself: the point of the page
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
    put_char(' ');
    put_char(code == 0 ? ' ' : code);
  }
  print("%s\f", kEnd);
}
