#pragma once

#include "driver/driver_image.h"

// Item 0..9's name as the editor lists it ("Bullet symbol"); "" for others.
const char* graphics_item_name(int item);

// Shows the ten screen graphics codes and replaces any of them; returns on
// Q or q (or the end of input).
void edit_screen_graphics(DriverImage& image);
