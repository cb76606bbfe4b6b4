// The driver file's path, built from the command line in DOS form.
#pragma once

#include <string>

struct DriverPath {
  std::string typed;  // as the user typed the directory
  std::string shown;  // the same, a to z upper-cased: what the screens name
};

// directory is the first argument, or null when there is none.
DriverPath build_driver_path(const char* directory);
