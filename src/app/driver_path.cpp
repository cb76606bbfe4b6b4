#include "app/driver_path.h"

#include <cstring>

namespace {

constexpr const char* kFileName = "KALTO3.COD";

}  // namespace

bool build_driver_path(const char* directory, DriverPath& path) {
  std::size_t length = directory ? std::strlen(directory) : 0;
  bool separator = directory && (length == 0 || (directory[length - 1] != '\\' &&
                                                 directory[length - 1] != ':'));
  std::size_t name = std::strlen(kFileName);
  if (length + separator + name >= kPathSize) return false;
  if (length) std::memcpy(path.typed, directory, length);
  if (separator) path.typed[length++] = '\\';
  std::memcpy(path.typed + length, kFileName, name + 1);
  for (std::size_t i = 0; i <= length + name; ++i) {
    char c = path.typed[i];
    path.shown[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
  }
  return true;
}
