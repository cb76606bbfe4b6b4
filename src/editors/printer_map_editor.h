#pragma once

#include "driver/driver_image.h"

// Shows the printer character map as a grid of printer codes and hands
// printer codes to host codes; returns on Q or q (or the end of input).
void edit_printer_map(DriverImage& image);
