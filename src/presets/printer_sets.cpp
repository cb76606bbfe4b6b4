#include "presets/printer_sets.h"

#include <cstddef>
#include <cstring>


namespace {

// The names of the characters the sets print that are none of the host's
// (whose names are the font table's), in code point order, in the font
// table's style and at most 12 columns: those the Epson national sets
// print, then the rest.
// "box" names a box drawing character by the lines that leave it, u(p),
// d(own), l(eft) and r(ight), a capital for a double line.
const std::uint16_t kNationalUnicode[] = {
    0x00A1, 0x00A3, 0x00A4, 0x00A5, 0x00A7, 0x00A8,
    0x00B0, 0x00BF, 0x00C4, 0x00C9, 0x00D6, 0x00D8,
    0x00DC, 0x00DF, 0x00F8, 0x20A7,
};
const char kNationalNames[] =
    "inv expl mk\0" "sterling\0" "currency\0" "yen\0" "section\0" "umlaut\0"  // 00A1
    "degree\0" "inv ques mk\0" "A-umlaut\0" "E-acute\0" "O-umlaut\0" "O-slash\0"  // 00B0
    "U-umlaut\0" "sharp s\0" "o-slash\0" "peseta";  // 00DC
const std::uint16_t kEightBitUnicode[] = {
    0x00A0, 0x00A2, 0x00A6, 0x00A9, 0x00AA, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B1, 0x00B2,
    0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8,
    0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C8, 0x00CA,
    0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x00D0,
    0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D7, 0x00D9,
    0x00DA, 0x00DB, 0x00DD, 0x00DE, 0x00E3, 0x00F0,
    0x00F5, 0x00F7, 0x00FD, 0x00FE, 0x0131, 0x0152,
    0x0153, 0x0160, 0x0161, 0x0178, 0x017D, 0x017E,
    0x0192, 0x02C6, 0x02CB, 0x02DC, 0x0393, 0x0398,
    0x03A3, 0x03A6, 0x03A9, 0x03B1, 0x03B4, 0x03B5,
    0x03C0, 0x03C3, 0x03C4, 0x03C6, 0x2013, 0x2014,
    0x2017, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D,
    0x201E, 0x2020, 0x2021, 0x2022, 0x2026, 0x2030,
    0x2039, 0x203A, 0x207F, 0x20A4, 0x20AC, 0x2122,
    0x2219, 0x221A, 0x221E, 0x2229, 0x2248, 0x2261,
    0x2264, 0x2265, 0x2310, 0x2320, 0x2321, 0x2500,
    0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C,
    0x2524, 0x252C, 0x2534, 0x253C, 0x2550, 0x2551,
    0x2552, 0x2553, 0x2554, 0x2555, 0x2556, 0x2557,
    0x2558, 0x2559, 0x255A, 0x255B, 0x255C, 0x255D,
    0x255E, 0x255F, 0x2560, 0x2561, 0x2562, 0x2563,
    0x2564, 0x2565, 0x2566, 0x2567, 0x2568, 0x2569,
    0x256A, 0x256B, 0x256C, 0x2580, 0x2584, 0x2588,
    0x258C, 0x2590, 0x2591, 0x2592, 0x2593, 0x25A0,
};
const char kEightBitNames[] =
    "no-br space\0" "cent\0" "broken bar\0" "copyright\0" "fem ordinal\0" "l guillemet\0"  // 00A0
    "not sign\0" "soft hyphen\0" "registered\0" "macron\0" "plus-minus\0" "superscr 2\0"  // 00AC
    "superscr 3\0" "acute\0" "micro\0" "pilcrow\0" "middle dot\0" "cedilla\0"  // 00B3
    "superscr 1\0" "masc ordinal\0" "r guillemet\0" "one quarter\0" "one half\0" "3 quarters\0"  // 00B9
    "A-grave\0" "A-acute\0" "A-circumfl\0" "A-tilde\0" "E-grave\0" "E-circumfl\0"  // 00C0
    "E-umlaut\0" "I-grave\0" "I-acute\0" "I-circumfl\0" "I-umlaut\0" "Eth\0"  // 00CB
    "O-grave\0" "O-acute\0" "O-circumfl\0" "O-tilde\0" "times\0" "U-grave\0"  // 00D2
    "U-acute\0" "U-circumfl\0" "Y-acute\0" "Thorn\0" "a-tilde\0" "eth\0"  // 00DA
    "o-tilde\0" "divide\0" "y-acute\0" "thorn\0" "dotless i\0" "OE-ligit\0"  // 00F5
    "oe-ligit\0" "S-caron\0" "s-caron\0" "Y-umlaut\0" "Z-caron\0" "z-caron\0"  // 0153
    "florin\0" "mod circumf\0" "mod grave\0" "small tilde\0" "Gamma\0" "Theta\0"  // 0192
    "Sigma\0" "Phi\0" "Omega\0" "alpha\0" "delta\0" "epsilon\0"  // 03A3
    "pi\0" "sigma\0" "tau\0" "phi\0" "en dash\0" "em dash\0"  // 03C0
    "dbl underl\0" "l quote\0" "r quote\0" "low quote\0" "l dbl quote\0" "r dbl quote\0"  // 2017
    "low dbl qt\0" "dagger\0" "dbl dagger\0" "bullet\0" "ellipsis\0" "per mille\0"  // 201E
    "l angle qt\0" "r angle qt\0" "superscr n\0" "lira\0" "euro\0" "trade mark\0"  // 2039
    "bullet op\0" "sq root\0" "infinity\0" "intersection\0" "approx equal\0" "identical\0"  // 2219
    "l than or eq\0" "g than or eq\0" "rev not sign\0" "top integral\0" "bot integral\0" "box lr\0"  // 2264
    "box ud\0" "box dr\0" "box dl\0" "box ur\0" "box ul\0" "box udr\0"  // 2502
    "box udl\0" "box dlr\0" "box ulr\0" "box udlr\0" "box LR\0" "box UD\0"  // 2524
    "box dR\0" "box Dr\0" "box DR\0" "box dL\0" "box Dl\0" "box DL\0"  // 2552
    "box uR\0" "box Ur\0" "box UR\0" "box uL\0" "box Ul\0" "box UL\0"  // 2558
    "box udR\0" "box UDr\0" "box UDR\0" "box udL\0" "box UDl\0" "box UDL\0"  // 255E
    "box dLR\0" "box Dlr\0" "box DLR\0" "box uLR\0" "box Ulr\0" "box ULR\0"  // 2564
    "box udLR\0" "box UDlr\0" "box UDLR\0" "upper half\0" "lower half\0" "full block\0"  // 256A
    "left half\0" "right half\0" "light shade\0" "medium shade\0" "dark shade\0" "square";  // 258C

// The name of unicode in a table of count names, or null.
const char* name_in(const std::uint16_t* table, int count, const char* names, std::uint16_t unicode) {
  for (int i = 0; i < count; ++i, names += std::strlen(names) + 1)
    if (table[i] == unicode) return names;
  return nullptr;
}

}  // namespace

const PrintedSet* find_printed_set(const char* name) {
  for (const PrintedSet* set = kPrintedSets; set->name; ++set)
    if (std::strcmp(set->name, name) == 0) return set;
  return nullptr;
}

const char* printed_set_name(const PrintedSet& set) { return set.name; }

std::uint16_t printed_unicode(const PrintedSet& set, std::uint8_t code) {
  if (code < 0x20 || code == 0x7F) return kPrintsControl;
  const std::uint8_t* patch = kPrintedPatches + 3 * static_cast<std::size_t>(set.first_patch);
  for (int i = 0; i < set.patch_count; ++i, patch += 3)
    if (patch[0] == code) return static_cast<std::uint16_t>(patch[1] | patch[2] << 8);
  if (code < 0x80) return code;
  return set.high == kNoHigh ? kPrintsNothing : kPrintedHigh[set.high][code - 0x80];
}

const char* character_name(std::uint16_t unicode) {
  const char* name = name_in(kNationalUnicode, sizeof kNationalUnicode / 2, kNationalNames, unicode);
  if (!name) name = name_in(kEightBitUnicode, sizeof kEightBitUnicode / 2, kEightBitNames, unicode);
  return name;
}

std::uint8_t cp437_code(std::uint16_t unicode) {
  if (unicode >= 0x20 && unicode < 0x7F) return static_cast<std::uint8_t>(unicode);
  // The cp437 preset prints code page 437 itself (the tests hold it to
  // Python's codec), and the DOS build carries no other copy of it.
  const PrintedSet* cp437 = find_printed_set("cp437");
  for (int code = 0x80; cp437 && code < 0x100; ++code)
    if (unicode != kPrintsControl && printed_unicode(*cp437, static_cast<std::uint8_t>(code)) == unicode)
      return static_cast<std::uint8_t>(code);
  return 0;
}

void utf8_of(std::uint16_t unicode, char out[4]) {
  int n = 0;
  if (unicode < 0x80) {
    out[n++] = static_cast<char>(unicode);
  } else if (unicode < 0x800) {
    out[n++] = static_cast<char>(0xC0 | unicode >> 6);
    out[n++] = static_cast<char>(0x80 | (unicode & 0x3F));
  } else {
    out[n++] = static_cast<char>(0xE0 | unicode >> 12);
    out[n++] = static_cast<char>(0x80 | (unicode >> 6 & 0x3F));
    out[n++] = static_cast<char>(0x80 | (unicode & 0x3F));
  }
  out[n] = '\0';
}

PrinterCommand printer_command(const PrintedSet& set, PrinterFamily family) {
  PrinterCommand command{};
  std::uint16_t at = family == PrinterFamily::kPcl ? set.pcl : set.epson;
  if (at == kNoCommand) return command;
  command.length = kPrinterCommands[at];
  command.reset = kPrinterCommands[at + 1];
  std::memcpy(command.bytes, kPrinterCommands + at + 2, command.length);
  return command;
}

bool own_family(const PrintedSet& set, PrinterFamily& family) {
  bool epson = set.epson != kNoCommand, pcl = set.pcl != kNoCommand;
  if (epson && pcl && set.alone == 0) return false;
  family = (pcl && !epson) || set.alone == kAlonePcl ? PrinterFamily::kPcl : PrinterFamily::kEpson;
  return true;
}
