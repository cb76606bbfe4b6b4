#include "presets/presets.h"

#include <cstring>

#include "console/console.h"
#include "console/cp437.h"
#include "reports/report_text.h"
#include "reports/table_export.h"
#include "tables/codes.h"
#include "tables/font_table.h"

namespace {

// Characters a national set prints that are none of the host's; the rest
// of what a set prints beyond them is "other".
struct NamedChar {
  const char* preset;
  std::uint8_t code;
  const char* name;
  const char* utf8;
};
const NamedChar kNamed[] = {
    {"epson-uk", 0x23, "pound sterling", "\xC2\xA3"},
    {"epson-japan", 0x5C, "yen", "\xC2\xA5"},
};

// The next blank-separated word of words from at on, its length in n;
// null after the last.
const char* next_word(const char*& at, std::size_t& n) {
  while (*at == ' ') ++at;
  if (!*at) return nullptr;
  const char* start = at;
  while (*at && *at != ' ') ++at;
  n = static_cast<std::size_t>(at - start);
  return start;
}

bool word_in(const char* words, const char* name) {
  std::size_t len = std::strlen(name), n = 0;
  for (const char* at = words; const char* word = next_word(at, n);)
    if (n == len && std::memcmp(word, name, n) == 0) return true;
  return false;
}

// How near a name must be to a preset's to be offered for it: two edits
// catch a slip of the keys or a letter left out, and no more than that.
constexpr unsigned kNear = 2;
constexpr std::size_t kLongestName = 24;

// The edits (a letter put in, left out or changed) from a to the n bytes
// of b, kept in one row of the table of distances from a's first letters
// to each start of b; a name of kFar letters or more is far from any.
constexpr unsigned char kFar = 200;
unsigned char edit_distance(const char* a, const char* b, unsigned char n) {
  unsigned char row[kLongestName + 1];
  for (unsigned char j = 0; j <= n; ++j) row[j] = j;
  for (; *a; ++a) {
    unsigned char diagonal = row[0];
    if (diagonal == kFar) return kFar;
    row[0] = static_cast<unsigned char>(diagonal + 1);
    for (unsigned char j = 1; j <= n; ++j) {
      unsigned char above = row[j];
      unsigned char d = static_cast<unsigned char>(diagonal + (*a != b[j - 1] ? 1 : 0));
      if (above < d) d = static_cast<unsigned char>(above + 1);
      if (row[j - 1] < d) d = static_cast<unsigned char>(row[j - 1] + 1);
      row[j] = d;
      diagonal = above;
    }
  }
  return row[n];
}

// The ASCII codes a national set prints other characters at: their own
// characters are not what it prints there.
void clear_given_up(const PresetData& p, PrinterSet& set) {
  for (const char* at = p.gives_up; *at; ++at) {
    auto code = static_cast<unsigned char>(*at);
    if (set.host_at[code] == code) set.host_at[code] = 0;
  }
}

}  // namespace

const PresetData* find_preset(const char* name) {
  for (int i = 0; i < kPresetCount; ++i)
    if (std::strcmp(kPresetData[i].name, name) == 0) return &kPresetData[i];
  for (int i = 0; i < kPresetCount; ++i)
    if (word_in(kPresetData[i].also, name)) return &kPresetData[i];
  return nullptr;
}

const char* nearest_preset(const char* name, bool printer_sets_only) {
  static char nearest[kLongestName + 1];
  unsigned best = kNear + 1;
  for (int i = 0; i < kPresetCount; ++i) {
    const PresetData& p = kPresetData[i];
    if (printer_sets_only && !preset_is_printer_set(p)) continue;
    // Its name, then each alias; the first of equally near ones wins.
    std::size_t n = std::strlen(p.name);
    const char* word = p.name;
    for (const char* at = p.also; word && n <= kLongestName; word = next_word(at, n)) {
      unsigned d = edit_distance(name, word, static_cast<unsigned char>(n));
      if (d < best) {
        best = d;
        std::memcpy(nearest, word, n);
        nearest[n] = '\0';
      }
    }
  }
  return best <= kNear ? nearest : nullptr;
}

bool preset_edits(const PresetData& preset, TableEdits& edits) {
  std::memset(&edits, 0, sizeof edits);
  for (int i = 0; i < kPrinterEntries; ++i) {
    edits.printer_given[i] = (preset.printer_given[i / 8] >> (i % 8) & 1) != 0;
    if (edits.printer_given[i]) edits.printer[i] = static_cast<std::uint8_t>(i + kFirstHostCode);
  }
  for (int i = 0; i < preset.change_count; ++i) {
    unsigned entry = preset.changes[i] >> 8;
    auto value = static_cast<std::uint8_t>(preset.changes[i]);
    if (entry < 0x80) {
      edits.printer[entry] = value;
    } else if (entry - 0x80 < static_cast<unsigned>(kGraphicsItems)) {
      edits.graphics_given[entry - 0x80] = true;
      edits.graphics[entry - 0x80] = value;
    }
  }
  return true;
}

bool preset_is_printer_set(const PresetData& preset) {
  for (std::uint8_t given : preset.printer_given)
    if (given) return true;
  return false;
}

void list_presets() {
  for (int i = 0; i < kPresetCount; ++i) {
    const PresetData& p = kPresetData[i];
    print("%-20s %s", p.name, p.description);
    if (p.also[0]) print(" (also %s)", p.also);
    print("\n");
  }
}

void print_preset(const PresetData& preset) {
  for (const char* at = preset.header; *at; ++at) {
    switch (*at) {
      case kHeaderTitle:
        print("# %s: %s", preset.name, preset.description);
        break;
      case kHeaderGivesUp:
        print("# gives up:");
        for (const char* code = preset.gives_up; *code; ++code)
          print(" %02X", static_cast<unsigned>(static_cast<unsigned char>(*code)));
        break;
      default:
        print("%s", kPresetHeaderLines[static_cast<unsigned char>(*at) - kHeaderPooled]);
    }
    print("\n");
  }
  TableEdits edits;
  preset_edits(preset, edits);
  for (int entry = 0; entry < kPrinterEntries; ++entry)
    if (edits.printer_given[entry]) export_printer_entry(entry, edits.printer[entry]);
  for (int item = 0; item < kGraphicsItems; ++item)
    if (edits.graphics_given[item]) export_graphics_item(item, edits.graphics[item]);
}

bool is_stand_in(int host_code, std::uint8_t printer_code) {
  bool ascii_letter = (printer_code >= 'A' && printer_code <= 'Z') ||
                      (printer_code >= 'a' && printer_code <= 'z');
  return host_is_letter(host_code) && ascii_letter;
}

bool load_printer_set(const char* name, PrinterSet& set) {
  const PresetData* preset = find_preset(name);
  TableEdits edits;
  if (!preset || !preset_is_printer_set(*preset) || !preset_edits(*preset, edits)) return false;
  set.preset = preset;
  std::memset(set.host_at, 0, sizeof set.host_at);
  for (int i = 0; i < kPrinterEntries; ++i) {
    int host = i + kFirstHostCode;
    std::uint8_t code = edits.printer[i];
    if (edits.printer_given[i] && code != 0 && host_has_character(host) && !is_stand_in(host, code))
      set.host_at[code] = static_cast<std::uint8_t>(host);
  }
  clear_given_up(*preset, set);
  return true;
}

Printed printed_at(const PrinterSet& set, std::uint8_t code) {
  if (code == 0) return {PrintedKind::kNothing, 0, "nothing", nullptr};
  if (int host = set.host_at[code]) return {PrintedKind::kHostChar, host, font_name(host), nullptr};
  for (const NamedChar& named : kNamed)
    if (named.code == code && std::strcmp(named.preset, set.preset->name) == 0)
      return {PrintedKind::kNamed, 0, named.name, named.utf8};
  if (code < 0x20 || code == 0x7F) return {PrintedKind::kControl, 0, "control", nullptr};
  return {PrintedKind::kOther, 0, "other", nullptr};
}

const char* printed_text(const Printed& printed, bool utf8) {
  if (!utf8) return printed.name;
  if (printed.kind == PrintedKind::kHostChar) return host_char_utf8(printed.host_code);
  return printed.utf8 ? printed.utf8 : printed.name;
}

const char* host_char_utf8(int host_code) {
  if (!kUtf8Possible) return font_name(host_code);
  if (host_code >= 0x20 && host_code <= 0x7E) return cp437_utf8(static_cast<unsigned char>(host_code));
  // The letters' glyphs come from the cp437 preset, which holds their code
  // page 437 codes.
  static PrinterSet cp437;
  static int loaded = 0;  // 0: not yet, 1: loaded, 2: failed
  if (loaded == 0) loaded = load_printer_set("cp437", cp437) ? 1 : 2;
  if (loaded == 1 && host_is_letter(host_code))
    for (int code = 0x80; code < 0x100; ++code)
      if (cp437.host_at[code] == host_code) return cp437_utf8(static_cast<unsigned char>(code));
  return font_name(host_code);
}
