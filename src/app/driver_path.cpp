#include "app/driver_path.h"

DriverPath build_driver_path(const char* directory) {
  DriverPath path;
  if (directory) {
    path.typed = directory;
    if (path.typed.empty() || (path.typed.back() != '\\' && path.typed.back() != ':'))
      path.typed += '\\';
  }
  path.typed += "KALTO3.COD";
  path.shown = path.typed;
  for (char& c : path.shown)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return path;
}
