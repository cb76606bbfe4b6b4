// Windows' errors as the C runtime's numbers, so that every failure of the
// Windows build is told in the same words.
#pragma once

#include <windows.h>

int from_windows(DWORD error);
