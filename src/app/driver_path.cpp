#include "app/driver_path.h"

#include <cstring>

#include "files/driver_name.h"

namespace {

constexpr const char* kFileName = "KALTO3.COD";

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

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
    path.shown[i] = upper(path.typed[i]);
  }
  return true;
}

bool names_driver_file(const char* directory, DriverPath& file, char (&room)[kPathSize]) {
  if (!directory) return false;
  std::size_t length = std::strlen(directory);
  std::size_t name = std::strlen(kFileName);
  if (length >= kPathSize || !is_driver_name(directory)) return false;
  std::size_t start = length - name;
  // The separator goes too, unless it is all there is or a drive's colon
  // (A:, \ and / stay as they are).
  std::size_t keep = start;
  if (keep > 1 && directory[keep - 1] != ':' && directory[keep - 2] != ':') --keep;
  if (keep == 0) {
    room[0] = '.';
    room[1] = '\0';
  } else {
    std::memcpy(room, directory, keep);
    room[keep] = '\0';
  }
  for (std::size_t i = 0; i <= length; ++i) {
    file.typed[i] = directory[i];
    file.shown[i] = upper(directory[i]);
  }
  return true;
}
