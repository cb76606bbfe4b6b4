#pragma once

#include "driver/driver_image.h"

// --export: both tables in the table text format, every entry, each line
// with a comment naming its character or item.
void export_tables(const DriverImage& image, const char* shown_path);
