#pragma once

#include "driver/driver_image.h"
#include "presets/presets.h"

// --test-page: for each host code with a character, its name and the raw
// byte the map sends for it, then the letters' bytes side by side; CR LF
// lines and a form feed, for a printer. With a printer set, each line also
// names what that set prints at the byte; with setup (--select's, found
// with the command line), a line that names the command that selects the
// set on such a printer comes first, and the command itself right before
// the rows. On a screen, every byte meant for the printer is a mark where
// it is no printable text.
void print_test_page(const DriverImage& image, const char* shown_path, const PrinterSet* set,
                     const PrinterSetup* setup);
