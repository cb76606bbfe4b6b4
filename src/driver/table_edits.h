// What a table text's entries do to a loaded image.
#pragma once

#include <cstddef>

#include "driver/driver_image.h"
#include "driver/table_text.h"

// Sets every entry the edits name, and nothing else.
void apply_table_edits(DriverImage& image, const TableEdits& edits);

// The printer entry (printer) or graphics item that lies on byte at of a
// loaded image and that the edits would change: its number, or -1 for none.
int edit_changing_byte(const DriverImage& image, const TableEdits& edits, std::size_t at,
                       bool printer);

// The printer entry that lies on the same byte of a loaded image as graphics
// item item, where the edits give both with different values: its number,
// or -1 for none.
int printer_entry_against(const DriverImage& image, const TableEdits& edits, int item);
