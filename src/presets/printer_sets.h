// The printer sets: what each prints at every code, the names of those
// characters, and the printer commands that select a set, as the presets'
// files say (the build compiles them into preset_data.h's tables). Each
// printer preset and each alias has its own (cp850 gives the cp437 preset's
// codes but prints its own characters).
#pragma once

#include <cstdint>

#include "presets/preset_data.h"

// The set of that printer preset or alias, or null.
const PrintedSet* find_printed_set(const char* name);
const char* printed_set_name(const PrintedSet& set);

// What set prints at code: a Unicode code point, kPrintsControl or
// kPrintsNothing.
std::uint16_t printed_unicode(const PrintedSet& set, std::uint8_t code);

// The plain ASCII name (at most 12 columns, in the font table's style) of a
// character a set prints that is none of the host's; null for any other.
const char* character_name(std::uint16_t unicode);
// Its code in code page 437, 20 to FF; 0 where code page 437 has none.
std::uint8_t cp437_code(std::uint16_t unicode);
// As UTF-8: one to three bytes and a terminator.
void utf8_of(std::uint16_t unicode, char out[4]);

// The printer families that have commands to select a set: Epson ESC/P,
// HP PCL.
enum class PrinterFamily : std::uint8_t { kEpson, kPcl };
struct PrinterCommand {
  std::uint8_t bytes[15];
  std::uint8_t length;  // 0: the family has no command for the set
  std::uint8_t reset;   // the first bytes that reset the printer (Epson's ESC @)
};
PrinterCommand printer_command(const PrintedSet& set, PrinterFamily family);
// The family --select alone takes: the one with a command for the set, or
// the one whose printers it is made for (latin1: PCL); false for cp437 and
// cp850, which printers of both families print and select, so only the
// user knows.
bool own_family(const PrintedSet& set, PrinterFamily& family);
