#include "reports/map_report.h"

#include "console/console.h"
#include "reports/report_text.h"
#include "tables/codes.h"
#include "tables/font_table.h"
#include "tables/graphics_items.h"

namespace {

constexpr int kCharColumn = 6;
constexpr int kCodeColumn = 19;
constexpr int kPrintsColumn = 26;  // with a printer set: mark, then what it prints
constexpr int kPrintsWidth = 18;
constexpr int kMostListed = 8;

void note(TextSink& line, bool& first, const char* text) {
  if (!first) sink_text(line, "; ");
  first = false;
  sink_text(line, text);
}

// What the lines need of the whole map, found once for the report: each
// entry's printer code, and for each printer code how many entries hold it
// and which, the lowest first.
struct MapFacts {
  std::uint8_t codes[kPrinterEntries];
  std::uint8_t holders[256];
  std::uint8_t lowest[256];
  // The next entry of the same code; kPrinterEntries after the last.
  std::uint8_t next[kPrinterEntries];
};

void find_facts(const DriverImage& image, MapFacts& facts) {
  printer_entries(image, facts.codes);
  for (std::uint8_t& holders : facts.holders) holders = 0;
  for (int entry = kPrinterEntries - 1; entry >= 0; --entry) {
    std::uint8_t code = facts.codes[entry];
    facts.next[entry] = facts.holders[code] ? facts.lowest[code] : kPrinterEntries;
    facts.lowest[code] = static_cast<std::uint8_t>(entry);
    ++facts.holders[code];
  }
}

// The other host codes sent as the same printer code, with who shows in the
// editor's grid (the lowest of them).
void add_sharing(TextSink& line, bool& first, const MapFacts& facts, int entry) {
  std::uint8_t code = facts.codes[entry];
  int lowest = facts.lowest[code], others = facts.holders[code] - 1;
  if (others == 0) return;
  if (lowest != entry && in_editor_grid(code)) {
    note(line, first, "hidden by ");
    sink_hex_byte(line, static_cast<unsigned char>(lowest + kFirstHostCode));
    return;
  }
  note(line, first, in_editor_grid(code) ? "hides" : "shared with");
  int listed = 0;
  for (int i = lowest; i < kPrinterEntries; i = facts.next[i]) {
    if (i == entry) continue;
    if (listed++ == kMostListed) break;
    sink_text(line, " ");
    sink_hex_byte(line, static_cast<unsigned char>(i + kFirstHostCode));
  }
  if (others > kMostListed) sink_text(line, " and more");
}

void show_printer_line(const MapFacts& facts, int entry, const PrinterSet* set, bool utf8) {
  int host = entry + kFirstHostCode;
  std::uint8_t code = facts.codes[entry];
  char room[kReportLineRoom];
  TextSink line = line_sink(room, sizeof room);
  sink_hex_byte(line, static_cast<unsigned char>(host));
  sink_pad(line, kCharColumn);
  sink_text(line, host_char_text(host, utf8));
  sink_pad(line, kCodeColumn);
  sink_hex_byte(line, code);
  int notes_column = kPrintsColumn;
  if (set) {
    Printed printed = printed_at(*set, code);
    bool differs = host_has_character(host) &&
                   !(printed.kind == PrintedKind::kChar && printed.host_code == host);
    sink_pad(line, kPrintsColumn);
    sink_text(line, differs ? "* " : "  ");
    if (kConsoleCodePage437 && printed.cp437)
      sink_byte(line, printed.cp437);
    else
      sink_text(line, printed_text(printed, utf8));
    notes_column = kPrintsColumn + 2 + kPrintsWidth;
  }
  sink_pad(line, notes_column);
  bool first = true;
  if (code == 0) {
    note(line, first, "no printer code");
  } else {
    if (is_stand_in(host, code)) note(line, first, "ASCII stand-in");
    if (!in_editor_grid(code)) note(line, first, "not in the editor's grid");
    add_sharing(line, first, facts, entry);
  }
  print_trimmed_line(line, "\n");
}

// Whether set prints the host code's character at some code.
bool set_has(const PrinterSet& set, int host) {
  for (int code = 1; code < 256; ++code) {
    Printed printed = printed_at(set, static_cast<std::uint8_t>(code));
    if (printed.kind == PrintedKind::kChar && printed.host_code == host) return true;
  }
  return false;
}

// The printer section's last word: whether the map is what --apply SET
// sets (where not, the host codes), and how the host codes print on SET.
void show_verdict(const MapFacts& facts, const PrinterSet& set) {
  TableEdits edits;
  preset_edits(*set.preset, edits);
  constexpr int kMostNamed = 16;
  int differ = 0, own = 0, stand_ins = 0, other = 0;
  char room[kReportLineRoom];
  TextSink where = line_sink(room, sizeof room);
  sink_text(where, "  it differs at");
  for (int entry = 0; entry < kPrinterEntries; ++entry) {
    int host = entry + kFirstHostCode;
    std::uint8_t code = facts.codes[entry];
    if (edits.printer_given[entry] && edits.printer[entry] != code && differ++ < kMostNamed) {
      sink_text(where, " ");
      sink_hex_byte(where, static_cast<unsigned char>(host));
    }
    if (!host_has_character(host)) continue;
    Printed printed = printed_at(set, code);
    if (printed.kind == PrintedKind::kChar && printed.host_code == host) ++own;
    else if (is_stand_in(host, code) && !set_has(set, host)) ++stand_ins;
    else ++other;
  }
  print("\nVerdict on %s: the map is %swhat --apply %s sets%s\n", set.name, differ ? "not " : "", set.name,
        differ ? ";" : ".");
  if (differ > kMostNamed) {
    print_trimmed_line(where, "");
    print(" and %d more\n", differ - kMostNamed);
  } else if (differ) {
    print_trimmed_line(where, "\n");
  }
  print(own == 1 ? "%4d host code prints as its own character\n" : "%4d host codes print as their own characters\n",
        own);
  print(stand_ins == 1 ? "%4d letter goes out as an ASCII stand-in (%s lacks it)\n"
                       : "%4d letters go out as ASCII stand-ins (%s lacks them)\n",
        stand_ins, set.name);
  print(other == 1 ? "%4d host code prints something else\n" : "%4d host codes print something else\n", other);
}

void show_graphics(const DriverImage& image, bool utf8) {
  print("\nScreen graphics codes\n\n");
  print(utf8 ? "Item  Code  Glyph  Name\n" : "Item  Code  Name\n");
  for (int item = 0; item < kGraphicsItems; ++item) {
    std::uint8_t code = graphics_code(image, item);
    char room[kReportLineRoom];
    TextSink line = line_sink(room, sizeof room);
    sink_format(line, "%d", item);
    sink_pad(line, 6);
    sink_hex_byte(line, code);
    sink_pad(line, 12);
    if (kUtf8Possible && utf8) {
      sink_text(line, cp437_utf8(code));
      sink_pad(line, 19);
    }
    sink_text(line, graphics_item_name(item));
    print_trimmed_line(line, "\n");
  }
}

}  // namespace

void print_map_report(const DriverImage& image, const char* shown_path, const PrinterSet* set, bool utf8) {
  // The path on one line: a name given on the command line can neither
  // break the heading nor drive the terminal.
  print_heading("Printer character set of %s\n", shown_path);
  print("Where host codes share a printer code, the editor's grid shows the lowest.\n");
  if (set)
    print("* marks a host code whose printer code %s prints as something else.\n", set->name);
  print("\n");
  char room[kReportLineRoom];
  TextSink head = line_sink(room, sizeof room);
  sink_text(head, "Host");
  sink_pad(head, kCharColumn);
  sink_text(head, "Character");
  sink_pad(head, kCodeColumn);
  sink_text(head, "Code");
  if (set) {
    sink_pad(head, kPrintsColumn + 2);
    sink_text(head, set->name);
    sink_text(head, " prints");
    sink_pad(head, kPrintsColumn + 2 + kPrintsWidth);
  } else {
    sink_pad(head, kPrintsColumn);
  }
  sink_text(head, "Notes");
  print_trimmed_line(head, "\n");
  MapFacts facts;
  find_facts(image, facts);
  for (int entry = 0; entry < kPrinterEntries; ++entry) show_printer_line(facts, entry, set, utf8);
  if (set) show_verdict(facts, *set);
  show_graphics(image, utf8);
}
