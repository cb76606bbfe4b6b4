// The built-in presets: finding one by name or alias, listing them, and
// what a printer set prints at each code.
#pragma once

#include <cstdint>

#include "driver/table_text.h"
#include "presets/preset_data.h"
#include "presets/printer_sets.h"

// The preset of that name or alias (see "# also:" in its file), or null.
const PresetData* find_preset(const char* name);
// For a name that is none: the nearest name or alias of a preset (of a
// printer set, if asked), if it is within two edits; else null.
const char* nearest_preset(const char* name, bool printer_sets_only);
// Its entries; always true, since the build has checked every line.
bool preset_edits(const PresetData& preset, TableEdits& edits);
// Whether it sets printer codes (a printer set) rather than graphics codes.
bool preset_is_printer_set(const PresetData& preset);
// What it prints on DOSBox-X's emulated printer, as its header line "# on
// DOSBox-X's printer: ..." says, without the "# "; null where it has none.
const char* dosbox_x_note(const PresetData& preset);

// A letter sent as an ASCII letter: the stand-in for a letter a printer set
// lacks (a-ring as a).
bool is_stand_in(int host_code, std::uint8_t printer_code);

// What a printer set prints at a code.
enum class PrintedKind { kNothing, kControl, kChar };
struct Printed {
  PrintedKind kind;
  int host_code;          // kChar: the host code with that character; 0: none has it
  std::uint16_t unicode;  // kChar: its code point
  std::uint8_t cp437;     // kChar: its code in code page 437 (20-FF); 0: none
  const char* name;       // plain ASCII, at most 12 columns; null: see printed_name
  char utf8[4];           // kChar: as UTF-8
  char code_point[7];     // kChar: "U+" and its code point, for a character without a name
};

struct PrinterSet {
  const PresetData* preset;  // the preset whose codes it gives
  const PrintedSet* prints;  // what it prints (an alias's own)
  const char* name;          // the preset's name or the alias
};

// Fills set from the printer set preset or alias of that name; false if
// there is none.
bool load_printer_set(const char* name, PrinterSet& set);
// code 0 is no code at all: nothing is sent.
Printed printed_at(const PrinterSet& set, std::uint8_t code);
// Its name ("U+00F8" where it has none); its text: the character on
// a UTF-8 locale, else its name.
const char* printed_name(const Printed& printed);
const char* printed_text(const Printed& printed, bool utf8);

// What --select[=FAMILY] sends first for a printer set: the family (FAMILY
// "epson" or "pcl", "" for the set's own) and its command; or why there is
// nothing to send. has tells the families with a command for the set: 1
// Epson, 2 PCL, 3 both.
enum class SetupProblem { kNone, kUnknownFamily, kBothFamilies, kNoFamilyCommand };
struct PrinterSetup {
  SetupProblem problem;
  PrinterFamily family;
  PrinterCommand command;
  int has;
};
PrinterSetup find_printer_setup(const PrinterSet& set, const char* family);
// "Epson" or "PCL", as the test page names the family.
const char* printer_family_name(PrinterFamily family);

// A host code's character as UTF-8 (the letters as code page 437 has them).
const char* host_char_utf8(int host_code);
