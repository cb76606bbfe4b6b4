#pragma once

#include "driver/driver_image.h"
#include "driver/table_text.h"

// Prints each entry whose value edits would change (entry, old code, new
// code, its character or item) and returns how many there are.
int show_table_changes(const DriverImage& image, const TableEdits& edits);
