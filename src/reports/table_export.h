#pragma once

#include <cstdint>

#include "driver/driver_image.h"
#include "presets/preset_data.h"

// --export: both tables in the table text format, every entry, each line
// with a comment naming its character or item.
void export_tables(const DriverImage& image, const char* shown_path);
// One such line: printer entry 0-127 (host code 20-9F), graphics item 0-9.
void export_printer_entry(int entry, std::uint8_t code);
void export_graphics_item(int item, std::uint8_t code);

// --presets: one a line, name and what it is for.
void list_presets();
// --presets NAME: the preset as a table file, its own header first, each
// entry as --export writes it.
void print_preset(const PresetData& preset);
