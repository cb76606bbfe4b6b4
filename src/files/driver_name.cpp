#include "files/driver_name.h"

#include <cstddef>

namespace {

// "\\" and ":" as DOS and Windows have them, "/" everywhere.
bool is_separator(char c) { return c == '\\' || c == '/' || c == ':'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

}  // namespace

bool is_driver_name(const char* path) {
  static const char kName[] = "KALTO3.COD";
  std::size_t start = 0, end = 0;
  for (; path[end]; ++end)
    if (is_separator(path[end])) start = end + 1;
  if (end - start != sizeof kName - 1) return false;
  for (std::size_t i = 0; kName[i]; ++i)
    if (upper(path[start + i]) != kName[i]) return false;
  return true;
}
