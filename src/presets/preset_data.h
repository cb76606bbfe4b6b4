// The built-in presets: the files of presets/, compiled by the build
// (tools/embed_presets.cpp writes preset_data.cpp from them) into their
// entries and the header lines the program reads.
#pragma once

#include <cstdint>

struct PresetData {
  const char* name;         // the file's name without .txt
  const char* description;  // the first line, after "# NAME: "
  const char* also;         // the aliases after "# also:", blank-separated
  // The values, each as entry * 100h + value: entry 00-7F the printer code
  // of host code 20+entry where it is not 20+entry itself, 80+item a
  // graphics item's code.
  const std::uint16_t* changes;
  std::uint8_t change_count;
  std::uint8_t printer_given[16];  // bit i%8 of byte i/8: host code 20+i set
  // The file's lines before its first entry, a byte each: a line made
  // again from the fields above, or kHeaderPooled + i for
  // kPresetHeaderLines[i], which holds each line once for all presets.
  const char* header;
};

// The codes of header lines, as tools/embed_presets.cpp writes them.
constexpr char kHeaderTitle = 1;  // "# NAME: description"
constexpr char kHeaderPooled = 2;

extern const PresetData kPresetData[];
extern const int kPresetCount;
extern const char* const kPresetHeaderLines[];

// What a printer set prints at a code: a Unicode code point, or one of these two.
constexpr std::uint16_t kPrintsControl = 0;       // a control code: no character
constexpr std::uint16_t kPrintsNothing = 0xFFFF;  // a code the set leaves undefined

// Each printer preset and each alias, from its preset's "prints" and
// "select" lines: what it prints at 80-FF, as a table shared with other
// sets (kNoHigh: nothing), and at the codes 20-FF where that or ASCII is not
// what it prints, each three bytes of kPrintedPatches (the code, then the
// code point's low and high byte); its commands in kPrinterCommands (the
// reset's length, the command's, then its bytes).
constexpr std::uint8_t kNoHigh = 255;
constexpr std::uint16_t kNoCommand = 0xFFFF;
constexpr unsigned kCommandLongest = 15;
constexpr std::uint8_t kAloneEpson = 1, kAlonePcl = 2;
struct PrintedSet {
  const char* name;  // null after the last
  std::uint8_t high;
  std::uint8_t patch_count;
  std::uint16_t first_patch;
  std::uint16_t epson, pcl;  // kNoCommand: none
  std::uint8_t alone;        // the family --select alone takes where both have one; 0: the user says
};

extern const std::uint16_t kPrintedHigh[][128];
extern const std::uint8_t kPrintedPatches[];
extern const std::uint8_t kPrinterCommands[];
extern const PrintedSet kPrintedSets[];
extern const int kPrintedSetCount;
