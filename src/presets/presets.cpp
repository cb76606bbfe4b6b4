#include "presets/presets.h"

#include <cstring>

#include "console/console.h"
#include "console/cp437.h"
#include "reports/report_text.h"
#include "tables/codes.h"
#include "tables/font_table.h"

namespace {

bool word_in(const char* words, const char* name) {
  std::size_t len = std::strlen(name);
  for (const char* at = words; *at;) {
    while (*at == ' ') ++at;
    const char* start = at;
    while (*at && *at != ' ') ++at;
    if (static_cast<std::size_t>(at - start) == len && len > 0 && std::memcmp(start, name, len) == 0)
      return true;
  }
  return false;
}

}  // namespace

const PresetData* find_preset(const char* name) {
  for (int i = 0; i < kPresetCount; ++i)
    if (std::strcmp(kPresetData[i].name, name) == 0) return &kPresetData[i];
  for (int i = 0; i < kPresetCount; ++i)
    if (word_in(kPresetData[i].also, name)) return &kPresetData[i];
  return nullptr;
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
  const char digits[] = "0123456789ABCDEF";
  char* at = printed.code_point;
  *at++ = 'U';
  *at++ = '+';
  for (int shift = 12; shift >= 0; shift -= 4) *at++ = digits[unicode >> shift & 0xF];
  *at = '\0';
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
