#include "reports/test_page.h"

#include <cstring>

#include "console/console.h"
#include "platform_facts.h"
#include "reports/report_text.h"
#include "tables/codes.h"
#include "tables/font_table.h"

namespace {

// What a printer expects, whatever the platform: CR LF.
constexpr const char* kEnd = kPrinterLineEnd;

// The families as --select takes them, and as the page names them.
const char* const kFamilyValues[] = {"epson", "pcl"};
const char* const kFamilyNames[] = {"Epson", "PCL"};

// The words a --select usage error fills in: the set, the family as given
// or asked for, its name, and the families the set has commands for.
struct Wording {
  const char* set;
  const char* family;
  const char* name;
  const char* has;
};

// The message of text with its %s, %f, %n and %h filled in; control bytes
// as '?', since the family comes from the command line.
bool fail(char* problem, std::size_t size, const char* text, const Wording& w) {
  std::size_t n = 0;
  for (; *text; ++text) {
    const char* part = text;
    std::size_t length = 1;
    if (*text == '%') {
      ++text;
      part = *text == 's' ? w.set : *text == 'f' ? w.family : *text == 'n' ? w.name : w.has;
      length = std::strlen(part);
    }
    for (std::size_t i = 0; i < length && n + 1 < size; ++i)
      problem[n++] = static_cast<unsigned char>(part[i]) < 0x20 || part[i] == 0x7F ? '?' : part[i];
  }
  problem[n] = '\0';
  return false;
}

// The command as the printer manuals write it ("ESC ( 8 U", "ESC R 2"),
// then its bytes: after ESC its name up to a letter or "@" as characters,
// then its parameters as numbers.
void print_command(const PrinterCommand& command) {
  bool parameters = false;
  for (int i = 0; i < command.length; ++i) {
    std::uint8_t byte = command.bytes[i];
    if (i > 0) put_char(' ');
    if (byte == 0x1B) {
      print("ESC");
      parameters = false;
    } else if (!parameters && byte > 0x20 && byte < 0x7F) {
      put_char(byte);
      parameters = byte == '@' || ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z');
    } else {
      print("%u", static_cast<unsigned>(byte));
    }
  }
  print(" (");
  for (int i = 0; i < command.length; ++i) print(i > 0 ? " %02X" : "%02X", static_cast<unsigned>(command.bytes[i]));
  print(")");
}

}  // namespace

bool find_printer_setup(const PrinterSet& set, const char* family, PrinterSetup& setup, char* problem,
                        std::size_t size) {
  const PrintedSet& prints = *set.prints;
  const char* const kHas[] = {"", " --select=epson", " --select=pcl", " --select=epson or --select=pcl"};
  int has = (printer_command(prints, PrinterFamily::kEpson).length ? 1 : 0) |
            (printer_command(prints, PrinterFamily::kPcl).length ? 2 : 0);
  Wording w{set.name, family, "", kHas[has]};
  setup = {};
  if (*family) {
    int found = std::strcmp(family, kFamilyValues[0]) == 0 ? 0 : std::strcmp(family, kFamilyValues[1]) == 0 ? 1 : -1;
    if (found < 0) return fail(problem, size, "--select takes epson or pcl, not '%f'", w);
    setup.family = static_cast<PrinterFamily>(found);
  }
  if (!*family && !own_family(prints, setup.family))
    return fail(problem, size, "%s is printed by both families: say%h", w);
  setup.command = printer_command(prints, setup.family);
  w.name = kFamilyNames[static_cast<int>(setup.family)];
  if (setup.command.length == 0) return fail(problem, size, "--select=%f: no %n command selects %s; it has%h", w);
  return true;
}

void print_test_page(const DriverImage& image, const char* shown_path, const PrinterSet* set,
                     const char* select) {
  // The page's own words go out in the printer's set as it was, each line
  // ended, before the command that selects the set; after it only the
  // rows, whose bytes are meant for that set.
  PrinterSetup setup;
  char problem[2];  // checked with the command line already
  bool selects = set && select && find_printer_setup(*set, select, setup, problem, sizeof problem);
  if (selects) {
    print("Sent first: %s ", kFamilyNames[static_cast<int>(setup.family)]);
    print_command(setup.command);
    print(" for %s%s", set->name, kEnd);
  }
  print("KALTO III printer test page: ");
  print_path(shown_path);
  print("%s", kEnd);
  if (set) print("After each byte: what %s prints there.%s", set->name, kEnd);
  print("%s", kEnd);
  if (selects)
    for (int i = 0; i < setup.command.length; ++i) put_printer_byte(setup.command.bytes[i]);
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
    put_char(' ');
    put_printer_byte(code == 0 ? ' ' : code);
  }
  print("%s", kEnd);
  put_printer_byte('\f');
}
