// The driver file's path, built from the command line in DOS form.
#pragma once

#include "platform_facts.h"

struct DriverPath {
  char typed[kPathSize];  // as the user typed the directory
  char shown[kPathSize];  // the same, a to z upper-cased: what the screens name
};

// directory is the first argument, or null when there is none. False when
// the path would not fit in kPathSize bytes; path is then left unusable.
bool build_driver_path(const char* directory, DriverPath& path);

// Whether directory, by its last part, names the driver file itself
// (KALTO3.COD in any case) rather than its directory; if so, the path to
// that file goes into file, typed and shown as for a built path, and the
// directory to give instead into room ("." where the name stands alone).
// Only the name is looked at: whether such a file is there is the caller's.
bool names_driver_file(const char* directory, DriverPath& file, char (&room)[kPathSize]);
