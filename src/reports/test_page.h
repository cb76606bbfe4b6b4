#pragma once

#include "driver/driver_image.h"
#include "presets/presets.h"

// --test-page: for each host code with a character, its name and the raw
// byte the map sends for it, then the letters' bytes side by side; CR LF
// lines and a form feed, for a printer. With a printer set, each line also
// names what that set prints at the byte.
void print_test_page(const DriverImage& image, const char* shown_path, const PrinterSet* set);
