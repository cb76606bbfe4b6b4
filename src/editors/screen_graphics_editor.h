#pragma once

#include "driver/driver_image.h"

// Shows the ten screen graphics codes and replaces any of them; returns on
// Q or q (or the end of input).
void edit_screen_graphics(DriverImage& image);
