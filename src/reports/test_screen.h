#pragma once

#include "driver/driver_image.h"

// --test-screen: a box, a designation line, a pair of braces and a list
// drawn with the ten graphics codes, then each item's number, code and
// name. As UTF-8 glyphs where utf8, else the bytes themselves, control
// codes (and 80-9F on a terminal that may take them as C1) as '?' so that
// none acts on the terminal.
void print_test_screen(const DriverImage& image, const char* shown_path, bool utf8);
