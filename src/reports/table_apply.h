#pragma once

#include "driver/driver_image.h"
#include "driver/table_text.h"

// Prints each entry whose value edits would change (entry, old code, new
// code, its character or item) and returns how many there are.
int show_table_changes(const DriverImage& image, const TableEdits& edits);
// Sets every entry the edits name, and nothing else.
void apply_table_edits(DriverImage& image, const TableEdits& edits);

// The printer entry (printer) or graphics item that lies on byte at of a
// loaded image and that the edits would change: its number, or -1 for none.
int edit_changing_byte(const DriverImage& image, const TableEdits& edits, std::size_t at,
                       bool printer);
