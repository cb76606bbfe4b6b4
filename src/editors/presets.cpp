#include "editors/presets.h"

#include <cstring>

#include "console/console.h"
#include "console/cp437.h"
#include "editors/font_reference.h"

namespace {

constexpr const char* kAlsoTag = "# also:";
constexpr const char* kGivesUpTag = "# gives up:";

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

// The text of the line starting at *at, advancing *at past it.
bool next_line(const PresetData& p, std::size_t& at, const char*& line, std::size_t& n) {
  if (at >= p.size) return false;
  line = p.text + at;
  const void* nl = std::memchr(line, '\n', p.size - at);
  n = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - line) : p.size - at;
  at += n + 1;
  return true;
}

bool word_in(const char* words, std::size_t n, const char* name) {
  std::size_t len = std::strlen(name);
  for (std::size_t i = 0; i < n;) {
    while (i < n && (words[i] == ' ' || words[i] == '\r')) ++i;
    std::size_t start = i;
    while (i < n && words[i] != ' ' && words[i] != '\r') ++i;
    if (i - start == len && len > 0 && std::memcmp(words + start, name, len) == 0) return true;
  }
  return false;
}

// The words after a tag line ("# also:", "# gives up:"), if the preset has one.
bool tag_words(const PresetData& p, const char* tag, const char*& words, std::size_t& n) {
  std::size_t at = 0;
  const char* line;
  std::size_t len;
  std::size_t tag_length = std::strlen(tag);
  while (next_line(p, at, line, len)) {
    if (len >= tag_length && std::memcmp(line, tag, tag_length) == 0) {
      words = line + tag_length;
      n = len - tag_length;
      return true;
    }
  }
  return false;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The ASCII codes a national set prints other characters at: their own
// characters are not what it prints there.
void clear_given_up(const PresetData& p, PrinterSet& set) {
  const char* words;
  std::size_t n;
  if (!tag_words(p, kGivesUpTag, words, n)) return;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    int high = hex_digit(words[i]), low = hex_digit(words[i + 1]);
    if (high < 0 || low < 0) continue;
    int code = high * 16 + low;
    if (set.host_at[code] == code) set.host_at[code] = 0;
    ++i;
  }
}

// The first line's text after "# NAME: ".
void description(const PresetData& p, const char*& text, std::size_t& n) {
  std::size_t at = 0;
  const char* line = "";
  n = 0;
  next_line(p, at, line, n);
  std::size_t skip = 2 + std::strlen(p.name) + 2;
  if (n > skip) {
    text = line + skip;
    n -= skip;
    if (n > 0 && text[n - 1] == '\r') --n;
  } else {
    text = "";
    n = 0;
  }
}

}  // namespace

const PresetData* find_preset(const char* name) {
  for (int i = 0; i < kPresetCount; ++i)
    if (std::strcmp(kPresetData[i].name, name) == 0) return &kPresetData[i];
  for (int i = 0; i < kPresetCount; ++i) {
    const char* words;
    std::size_t n;
    if (tag_words(kPresetData[i], kAlsoTag, words, n) && word_in(words, n, name)) return &kPresetData[i];
  }
  return nullptr;
}

bool preset_edits(const PresetData& preset, TableEdits& edits) {
  TableTextError error;
  return parse_table_text(preset.text, preset.size, edits, error);
}

bool preset_is_printer_set(const PresetData& preset) {
  TableEdits edits;
  if (!preset_edits(preset, edits)) return false;
  for (bool given : edits.printer_given)
    if (given) return true;
  return false;
}

void list_presets() {
  for (int i = 0; i < kPresetCount; ++i) {
    const PresetData& p = kPresetData[i];
    const char* text;
    std::size_t n;
    description(p, text, n);
    print("%-20s %.*s", p.name, static_cast<int>(n), text);
    const char* words;
    std::size_t w;
    if (tag_words(p, kAlsoTag, words, w)) {
      while (w > 0 && (words[0] == ' ')) ++words, --w;
      while (w > 0 && (words[w - 1] == ' ' || words[w - 1] == '\r')) --w;
      print(" (also %.*s)", static_cast<int>(w), words);
    }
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
  if (code == 0) return {PrintedKind::kNothing, 0, "nothing", "nothing"};
  if (int host = set.host_at[code])
    return {PrintedKind::kHostChar, host, font_name(host), host_char_utf8(host)};
  for (const NamedChar& named : kNamed)
    if (named.code == code && std::strcmp(named.preset, set.preset->name) == 0)
      return {PrintedKind::kNamed, 0, named.name, named.utf8};
  if (code < 0x20 || code == 0x7F) return {PrintedKind::kControl, 0, "control", "control"};
  return {PrintedKind::kOther, 0, "other", "other"};
}

const char* host_char_utf8(int host_code) {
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
