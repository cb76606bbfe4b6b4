// The one form of a path that every open and look-up of the Windows build
// is given, so that a file that loads also saves and a long directory takes
// --output as it takes the driver: wide, and where the full path reaches
// MAX_PATH, that full path behind "\\?\", which has no such limit. Shorter
// paths stay as they are, where "NUL" or "COM1" still names the device.
#pragma once

#include <string>

bool wide_path(const char* path, std::wstring& wide);
