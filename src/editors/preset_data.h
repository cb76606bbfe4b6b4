// The built-in presets: the files of presets/, in the text format, built
// into the program (the build writes preset_data.cpp from them).
#pragma once

#include <cstddef>

struct PresetData {
  const char* name;  // the file's name without .txt
  const char* text;
  std::size_t size;
};

extern const PresetData kPresetData[];
extern const int kPresetCount;
