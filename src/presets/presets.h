// The built-in presets: finding one by name or alias, listing them, and
// what a printer set prints at each code.
#pragma once

#include <cstdint>

#include "driver/table_text.h"
#include "presets/preset_data.h"

// The preset of that name or alias (see "# also:" in its file), or null.
const PresetData* find_preset(const char* name);
// For a name that is none: the nearest name or alias of a preset (of a
// printer set, if asked), if it is within two edits; else null.
const char* nearest_preset(const char* name, bool printer_sets_only);
// Its entries; always true, since the build has checked every line.
bool preset_edits(const PresetData& preset, TableEdits& edits);
// Whether it sets printer codes (a printer set) rather than graphics codes.
bool preset_is_printer_set(const PresetData& preset);
// --presets: one a line, name and what it is for.
void list_presets();
// --presets NAME: the preset as a table file, its own header first, each
// entry as --export writes it.
void print_preset(const PresetData& preset);

// A letter sent as an ASCII letter: the stand-in for a letter a printer set
// lacks (a-ring as a).
bool is_stand_in(int host_code, std::uint8_t printer_code);

// What a printer set prints at a code.
enum class PrintedKind { kNothing, kHostChar, kNamed, kControl, kOther };
struct Printed {
  PrintedKind kind;
  int host_code;      // kHostChar: the host code whose character it is
  const char* name;   // plain ASCII, for every kind
  const char* utf8;   // kNamed: its glyph; else null (see printed_text)
};

struct PrinterSet {
  const PresetData* preset;
  std::uint8_t host_at[256];  // the host character printed at each code; 0: none
};

// Fills set from the printer set preset of that name; false if there is none.
bool load_printer_set(const char* name, PrinterSet& set);
// code 0 is no code at all: nothing is sent.
Printed printed_at(const PrinterSet& set, std::uint8_t code);
// Its text: the glyph on a UTF-8 locale (the name where there is none),
// else the name. Asked apart, so that a build that is never on a UTF-8
// locale (DOS) carries no glyphs.
const char* printed_text(const Printed& printed, bool utf8);

// A host code's character as UTF-8 (the letters as code page 437 has them).
const char* host_char_utf8(int host_code);
