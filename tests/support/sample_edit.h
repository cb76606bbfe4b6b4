// The edit that the terminal and save-fault tests make: printer code 5C
// taken from host code 5C and given to host code 9B ("A", "5C 9B", "Q").
#pragma once

#include <cstdint>
#include <vector>

#include "sample_driver.h"

inline const char* const kSampleEditKeys = "A5C 9B\nQ\n";

// The sample driver's bytes after that edit.
inline std::vector<std::uint8_t> sample_driver_edited() {
  SampleDriver driver;
  driver.printer_map[0x5C - 0x20] = 0;
  driver.printer_map[0x9B - 0x20] = 0x5C;
  return make_sample_driver(driver);
}
