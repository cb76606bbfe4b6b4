// The built-in presets: the files of presets/, compiled by the build
// (cmake/embed_presets.cmake writes preset_data.cpp from them) into their
// entries and the header lines the program reads.
#pragma once

#include <cstdint>

struct PresetData {
  const char* name;         // the file's name without .txt
  const char* description;  // the first line, after "# NAME: "
  const char* also;         // the aliases after "# also:", blank-separated
  const char* gives_up;     // the codes after "# gives up:", a byte each
  std::uint8_t printer_given[16];  // bit i%8 of byte i/8: host code 20+i set
  std::uint8_t printer[128];
  std::uint16_t graphics_given;  // bit i: item i set
  std::uint8_t graphics[10];
};

extern const PresetData kPresetData[];
extern const int kPresetCount;
