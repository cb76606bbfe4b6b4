#pragma once

#include "driver/driver_image.h"
#include "presets/presets.h"

// --test-page: for each host code with a character, its name and the raw
// byte the map sends for it, then the letters' bytes side by side; CR LF
// lines and a form feed, for a printer. With a printer set, each line also
// names what that set prints at the byte; with setup (--select's, found
// with the command line), the page begins with the command that selects
// the set on such a printer, and a line that says so.
void print_test_page(const DriverImage& image, const char* shown_path, const PrinterSet* set,
                     const PrinterSetup* setup);
