#include "presets/presets.h"

#include <cstring>

#include "console/console.h"
#include "tables/codes.h"
#include "tables/font_table.h"

namespace {

// Names are matched ignoring case: DOS users type them in upper case, and
// every name there is case-blind.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_letters(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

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
    if (n == len && same_letters(word, name, n)) return true;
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
      unsigned char d = static_cast<unsigned char>(diagonal + (lower(*a) != lower(b[j - 1]) ? 1 : 0));
      if (above < d) d = static_cast<unsigned char>(above + 1);
      if (row[j - 1] < d) d = static_cast<unsigned char>(row[j - 1] + 1);
      row[j] = d;
      diagonal = above;
    }
  }
  return row[n];
}

}  // namespace

const PresetData* find_preset(const char* name) {
  for (int i = 0; i < kPresetCount; ++i)
    if (word_in(kPresetData[i].name, name)) return &kPresetData[i];
  for (int i = 0; i < kPresetCount; ++i)
    if (word_in(kPresetData[i].also, name)) return &kPresetData[i];
  return nullptr;
}

namespace {

// The nearest name or alias to name, into nearest; its distance, which is
// above kNear when none is within reach.
unsigned nearest_to(const char* name, bool printer_sets_only, char (&nearest)[kLongestName + 1]) {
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
  return best;
}

}  // namespace

const char* nearest_preset(const char* name, bool printer_sets_only) {
  static char nearest[kLongestName + 1];
  if (nearest_to(name, printer_sets_only, nearest) <= kNear) return nearest;
  // A country alone (germany) names the Epson national set of that name:
  // as it is, or a letter off in a longer one (denmark, epson-denmark1).
  constexpr char kEpson[] = "epson-";
  std::size_t n = std::strlen(name);
  char epson[kLongestName + 1];
  if (n + sizeof kEpson > sizeof epson) return nullptr;
  std::memcpy(epson, kEpson, sizeof kEpson - 1);
  std::memcpy(epson + sizeof kEpson - 1, name, n + 1);
  unsigned d = nearest_to(epson, printer_sets_only, nearest);
  return d == 0 || (d == 1 && n >= 5) ? nearest : nullptr;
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

const char* dosbox_x_note(const PresetData& preset) {
  constexpr char kNote[] = "# on DOSBox-X's printer: ";
  for (const char* at = preset.header; *at; ++at) {
    if (static_cast<unsigned char>(*at) < kHeaderPooled) continue;
    const char* line = kPresetHeaderLines[static_cast<unsigned char>(*at) - kHeaderPooled];
    if (std::strncmp(line, kNote, sizeof kNote - 1) == 0) return line + 2;
  }
  return nullptr;
}

bool is_stand_in(int host_code, std::uint8_t printer_code) {
  bool ascii_letter = (printer_code >= 'A' && printer_code <= 'Z') ||
                      (printer_code >= 'a' && printer_code <= 'z');
  return host_is_letter(host_code) && ascii_letter;
}

bool load_printer_set(const char* name, PrinterSet& set) {
  const PresetData* preset = find_preset(name);
  const PrintedSet* prints = find_printed_set(name);
  if (!preset || !prints || !preset_is_printer_set(*preset)) return false;
  set = {preset, prints, printed_set_name(*prints)};
  return true;
}

Printed printed_at(const PrinterSet& set, std::uint8_t code) {
  Printed printed{PrintedKind::kNothing, 0, 0, 0, "nothing", "", ""};
  std::uint16_t unicode = code == 0 ? kPrintsNothing : printed_unicode(*set.prints, code);
  if (unicode == kPrintsNothing) return printed;
  if (unicode == kPrintsControl) {
    printed.kind = PrintedKind::kControl;
    printed.name = "control";
    return printed;
  }
  printed.kind = PrintedKind::kChar;
  printed.unicode = unicode;
  printed.host_code = host_code_of(unicode);
  printed.cp437 = cp437_code(unicode);
  printed.name = printed.host_code ? font_name(printed.host_code) : character_name(unicode);
  if (kUtf8Possible) utf8_of(unicode, printed.utf8);
  TextSink code_point = line_sink(printed.code_point, sizeof printed.code_point);
  sink_format(code_point, "U+%04X", static_cast<unsigned>(unicode));
  return printed;
}

const char* printed_name(const Printed& printed) { return printed.name ? printed.name : printed.code_point; }

const char* printed_text(const Printed& printed, bool utf8) {
  return utf8 && printed.kind == PrintedKind::kChar ? printed.utf8 : printed_name(printed);
}

const char* host_char_utf8(int host_code) {
  if (!kUtf8Possible || !host_has_character(host_code)) return font_name(host_code);
  return cp437_utf8(cp437_code(host_unicode(host_code)));
}

PrinterSetup find_printer_setup(const PrinterSet& set, const char* family) {
  const PrintedSet& prints = *set.prints;
  PrinterSetup setup{};
  setup.has = (printer_command(prints, PrinterFamily::kEpson).length ? 1 : 0) |
              (printer_command(prints, PrinterFamily::kPcl).length ? 2 : 0);
  if (*family) {
    if (std::strcmp(family, "pcl") == 0) setup.family = PrinterFamily::kPcl;
    else if (std::strcmp(family, "epson") != 0) setup.problem = SetupProblem::kUnknownFamily;
  }
  if (setup.problem != SetupProblem::kNone) return setup;
  if (!*family && !own_family(prints, setup.family)) setup.problem = SetupProblem::kBothFamilies;
  else if ((setup.command = printer_command(prints, setup.family)).length == 0)
    setup.problem = SetupProblem::kNoFamilyCommand;
  return setup;
}

const char* printer_family_name(PrinterFamily family) {
  return family == PrinterFamily::kPcl ? "PCL" : "Epson";
}
