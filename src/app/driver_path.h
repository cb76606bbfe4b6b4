// The driver file's path, built from the command line in DOS form.
#pragma once

#include "driver/driver_file.h"

struct DriverPath {
  char typed[kPathSize];  // as the user typed the directory
  char shown[kPathSize];  // the same, a to z upper-cased: what the screens name
};

// What start-up says when the directory leaves no room for the file name.
#ifdef KALTOMOD_DOS
constexpr const char* kPathTooLong =
    "kaltomod: the directory is too long: a DOS path to KALTO3.COD has room for 73 characters";
#else
constexpr const char* kPathTooLong =
    "kaltomod: the directory is too long: the path to KALTO3.COD has room for 4095 characters";
#endif

// directory is the first argument, or null when there is none. False when
// the path would not fit in kPathSize bytes; path is then left unusable.
bool build_driver_path(const char* directory, DriverPath& path);
