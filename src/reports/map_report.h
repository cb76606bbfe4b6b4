#pragma once

#include "driver/driver_image.h"
#include "presets/presets.h"

// --show: both tables in characters, for the file at shown_path. With a
// printer set, also what it prints at each printer code. Glyphs where utf8.
void print_map_report(const DriverImage& image, const char* shown_path, const PrinterSet* set, bool utf8);
