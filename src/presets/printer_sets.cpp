#include "presets/printer_sets.h"

#include <cstring>

#include "platform_facts.h"

namespace {

// What the code pages print at 80-FF (Roman-8: A0-FF, after its control
// codes; Windows 1252: 80-9F, before ISO 8859-1's A0-FF), written out from
// Python's codecs, which the tests ask again for every code: code points,
// 0xFFFF for kPrintsNothing.
const std::uint16_t kCp437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};
const std::uint16_t kCp850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};
const std::uint16_t kCp1252[32] = {
    0x20AC, 0xFFFF, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFF, 0x017D, 0xFFFF,  // 88
    0xFFFF, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFF, 0x017E, 0x0178,  // 98
};
const std::uint16_t kRoman8[96] = {
    0x00A0, 0x00C0, 0x00C2, 0x00C8, 0x00CA, 0x00CB, 0x00CE, 0x00CF,  // A0
    0x00B4, 0x02CB, 0x02C6, 0x00A8, 0x02DC, 0x00D9, 0x00DB, 0x20A4,  // A8
    0x00AF, 0x00DD, 0x00FD, 0x00B0, 0x00C7, 0x00E7, 0x00D1, 0x00F1,  // B0
    0x00A1, 0x00BF, 0x00A4, 0x00A3, 0x00A5, 0x00A7, 0x0192, 0x00A2,  // B8
    0x00E2, 0x00EA, 0x00F4, 0x00FB, 0x00E1, 0x00E9, 0x00F3, 0x00FA,  // C0
    0x00E0, 0x00E8, 0x00F2, 0x00F9, 0x00E4, 0x00EB, 0x00F6, 0x00FC,  // C8
    0x00C5, 0x00EE, 0x00D8, 0x00C6, 0x00E5, 0x00ED, 0x00F8, 0x00E6,  // D0
    0x00C4, 0x00EC, 0x00D6, 0x00DC, 0x00C9, 0x00EF, 0x00DF, 0x00D4,  // D8
    0x00C1, 0x00C3, 0x00E3, 0x00D0, 0x00F0, 0x00CD, 0x00CC, 0x00D3,  // E0
    0x00D2, 0x00D5, 0x00F5, 0x0160, 0x0161, 0x00DA, 0x0178, 0x00FF,  // E8
    0x00DE, 0x00FE, 0x00B7, 0x00B5, 0x00B6, 0x00BE, 0x2014, 0x00BC,  // F0
    0x00BD, 0x00AA, 0x00BA, 0x00AB, 0x25A0, 0x00BB, 0x00B1, 0xFFFF,  // F8
};

// The codes the Epson national sets (ESC R n) change, and what set n prints
// there, as Latin-1 codes but for kPeseta; they print ASCII at the rest of
// 20-7E and nothing above 7F.
const std::uint8_t kTwelve[12] = {0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D, 0x5E, 0x60, 0x7B, 0x7C, 0x7D, 0x7E};
// The one character beyond Latin-1 that they print, at a code none of
// them prints.
constexpr std::uint8_t kPeseta = 0x7F;
const std::uint8_t kNational[13][12] = {
    { '#',  '$',  '@',  '[', '\\',  ']',  '^',  '`',  '{',  '|',  '}',  '~'},  // 0 USA
    { '#',  '$', 0xE0, 0xB0, 0xE7, 0xA7,  '^',  '`', 0xE9, 0xF9, 0xE8, 0xA8},  // 1 France
    { '#',  '$', 0xA7, 0xC4, 0xD6, 0xDC,  '^',  '`', 0xE4, 0xF6, 0xFC, 0xDF},  // 2 Germany
    {0xA3,  '$',  '@',  '[', '\\',  ']',  '^',  '`',  '{',  '|',  '}',  '~'},  // 3 UK
    { '#',  '$',  '@', 0xC6, 0xD8, 0xC5,  '^',  '`', 0xE6, 0xF8, 0xE5,  '~'},  // 4 Denmark I
    { '#', 0xA4, 0xC9, 0xC4, 0xD6, 0xC5, 0xDC, 0xE9, 0xE4, 0xF6, 0xE5, 0xFC},  // 5 Sweden
    { '#',  '$',  '@', 0xB0, '\\', 0xE9,  '^', 0xF9, 0xE0, 0xF2, 0xE8, 0xEC},  // 6 Italy
    {kPeseta, '$',   '@', 0xA1, 0xD1, 0xBF,  '^',  '`', 0xA8, 0xF1,  '}',  '~'},  // 7 Spain I
    { '#',  '$',  '@',  '[', 0xA5,  ']',  '^',  '`',  '{',  '|',  '}',  '~'},  // 8 Japan
    { '#', 0xA4, 0xC9, 0xC6, 0xD8, 0xC5, 0xDC, 0xE9, 0xE6, 0xF8, 0xE5, 0xFC},  // 9 Norway
    { '#',  '$', 0xC9, 0xC6, 0xD8, 0xC5, 0xDC, 0xE9, 0xE6, 0xF8, 0xE5, 0xFC},  // 10 Denmark II
    { '#',  '$', 0xE1, 0xA1, 0xD1, 0xBF, 0xE9,  '`', 0xED, 0xF1, 0xF3, 0xFA},  // 11 Spain II
    { '#',  '$', 0xE1, 0xA1, 0xD1, 0xBF, 0xE9, 0xFC, 0xED, 0xF1, 0xF3, 0xFA},  // 12 Latin America
};

// Where a set differs from the code page it is built on.
struct Patch {
  std::uint8_t code;
  std::uint16_t unicode;
};
const Patch kPatches[] = {
    {0xD5, 0x20AC},                                  // cp858: cp850 with the euro
    {0x9B, 0x00F8}, {0x9D, 0x00D8}, {0xAF, 0x00A4},  // cp865: cp437, Nordic
};

enum class Base : std::uint8_t { kSevenBit, kLatin1, kCp1252, kCp437, kCp850, kRoman8 };

}  // namespace

struct PrintedSet {
  const char* name;
  Base base;
  std::int8_t national;  // Epson national set n (ESC R n); -1: none
  std::uint8_t first_patch, patch_count;
  bool both_families;  // printed by printers of either family
  // The PCL command that selects it, and the Epson one other than ESC @
  // ESC R n, in kCommands.
  std::uint8_t pcl, epson;
};

namespace {

// The "Printer commands that select a set" of the presets' reference
// tables. From kCp850Table on: an ESC/P2 code page table, put in register 1
// (ESC ( t 03 00 01 d2 d3), register 1 selected and 80-9F made printable.
enum : std::uint8_t {
  kNoCommand, kPc8, kPc437Table, kPc850, kRoman8Pcl, kLatin1Pcl, kWindowsPcl,
  kCp850Table, kCp858Table, kCp865Table, kLatin1Table
};
// d2 and d3 of each table, from kCp850Table on.
const std::uint8_t kEpsonTables[][2] = {{3, 0}, {44, 0}, {9, 0}, {29, 16}};
const char* const kCommands[] = {"", "\x1B(10U", "\x1B@\x1Bt\x01\x1B\x36", "\x1B(12U", "\x1B(8U", "\x1B(0N", "\x1B(19U"};
const PrintedSet kSets[] = {
    {"cp437", Base::kCp437, -1, 0, 0, true, kPc8, kPc437Table},
    {"cp850", Base::kCp850, -1, 0, 0, true, kPc850, kCp850Table},
    {"cp858", Base::kCp850, -1, 0, 1, true, kNoCommand, kCp858Table},
    {"cp865", Base::kCp437, -1, 1, 3, true, kNoCommand, kCp865Table},
    {"roman8", Base::kRoman8, -1, 0, 0, false, kRoman8Pcl, kNoCommand},
    {"latin1", Base::kLatin1, -1, 0, 0, false, kLatin1Pcl, kLatin1Table},
    {"cp1252", Base::kCp1252, -1, 0, 0, false, kWindowsPcl, kNoCommand},
    {"epson-usa", Base::kSevenBit, 0, 0, 0, false, kNoCommand, kNoCommand},
    {"epson-france", Base::kSevenBit, 1, 0, 0, false, kNoCommand, kNoCommand},
    {"epson-germany", Base::kSevenBit, 2, 0, 0, false, kNoCommand, kNoCommand},
    {"epson-uk", Base::kSevenBit, 3, 0, 0, false, kNoCommand, kNoCommand},
    {"epson-denmark1", Base::kSevenBit, 4, 0, 0, false, kNoCommand, kNoCommand},
    {"epson-sweden", Base::kSevenBit, 5, 0, 0, false, kNoCommand, kNoCommand},
    {"epson-italy", Base::kSevenBit, 6, 0, 0, false, kNoCommand, kNoCommand},
    {"epson-spain1", Base::kSevenBit, 7, 0, 0, false, kNoCommand, kNoCommand},
    {"epson-japan", Base::kSevenBit, 8, 0, 0, false, kNoCommand, kNoCommand},
    {"epson-norway", Base::kSevenBit, 9, 0, 0, false, kNoCommand, kNoCommand},
    {"epson-denmark2", Base::kSevenBit, 10, 0, 0, false, kNoCommand, kNoCommand},
    {"epson-spain2", Base::kSevenBit, 11, 0, 0, false, kNoCommand, kNoCommand},
    {"epson-latin-america", Base::kSevenBit, 12, 0, 0, false, kNoCommand, kNoCommand},
};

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

std::uint16_t high_code(Base base, std::uint8_t code) {
  switch (base) {
    case Base::kSevenBit:
      return kPrintsNothing;
    case Base::kLatin1:
      return code < 0xA0 ? kPrintsControl : code;
    case Base::kCp1252:
      return code < 0xA0 ? kCp1252[code - 0x80] : code;
    case Base::kCp437:
      return kCp437[code - 0x80];
    case Base::kCp850:
      return kCp850[code - 0x80];
    case Base::kRoman8:
      return code < 0xA0 ? kPrintsControl : kRoman8[code - 0xA0];
  }
  return kPrintsNothing;
}

}  // namespace

bool same_name(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
    char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (x != y) return false;
    if (!x) return true;
  }
}

const PrintedSet* find_printed_set(const char* name) {
  for (const PrintedSet& set : kSets)
    if (same_name(set.name, name)) return &set;
  return nullptr;
}

const char* printed_set_name(const PrintedSet& set) { return set.name; }

std::uint16_t printed_unicode(const PrintedSet& set, std::uint8_t code) {
  if (code < 0x20 || code == 0x7F) return kPrintsControl;
  for (int i = set.first_patch; i < set.first_patch + set.patch_count; ++i)
    if (kPatches[i].code == code) return kPatches[i].unicode;
  if (code >= 0x80) return high_code(set.base, code);
  if (set.national >= 0)
    for (int i = 0; i < 12; ++i)
      if (kTwelve[i] == code) return kNational[set.national][i] == kPeseta ? 0x20A7 : kNational[set.national][i];
  return code;
}

const char* character_name(std::uint16_t unicode) {
  const char* name = name_in(kNationalUnicode, sizeof kNationalUnicode / 2, kNationalNames, unicode);
  if (!name) name = name_in(kEightBitUnicode, sizeof kEightBitUnicode / 2, kEightBitNames, unicode);
  return name;
}

std::uint8_t cp437_code(std::uint16_t unicode) {
  if (unicode >= 0x20 && unicode < 0x7F) return static_cast<std::uint8_t>(unicode);
  for (int i = 0; i < 128; ++i)
    if (kCp437[i] == unicode && unicode != kPrintsControl) return static_cast<std::uint8_t>(0x80 + i);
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
  std::uint8_t which = family == PrinterFamily::kPcl ? set.pcl : set.epson;
  if (family == PrinterFamily::kEpson && set.national >= 0) {
    // ESC @ ESC R n: a reset, then the national set.
    const std::uint8_t reset_and_set[] = {0x1B, '@', 0x1B, 'R', static_cast<std::uint8_t>(set.national)};
    std::memcpy(command.bytes, reset_and_set, sizeof reset_and_set);
    command.length = sizeof reset_and_set;
    return command;
  }
  if (which >= kCp850Table) {
    const std::uint8_t* table = kEpsonTables[which - kCp850Table];
    const std::uint8_t assign_and_select[] = {0x1B, '@', 0x1B, '(', 't', 3, 0, 1, table[0], table[1],
                                              0x1B, 't', 1, 0x1B, '6'};
    std::memcpy(command.bytes, assign_and_select, sizeof assign_and_select);
    command.length = sizeof assign_and_select;
    return command;
  }
  for (const char* bytes = kCommands[which]; bytes[command.length] && command.length < sizeof command.bytes;) {
    command.bytes[command.length] = static_cast<std::uint8_t>(bytes[command.length]);
    ++command.length;
  }
  return command;
}

bool own_family(const PrintedSet& set, PrinterFamily& family) {
  bool epson = set.national >= 0 || set.epson != kNoCommand, pcl = set.pcl != kNoCommand;
  if (epson && pcl && set.both_families) return false;
  family = pcl ? PrinterFamily::kPcl : PrinterFamily::kEpson;
  return true;
}
