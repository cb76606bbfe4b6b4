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
