// The table editors' screens, written out from their texts, and the printer
// map's grids from golden data, so that end-to-end tests can compare whole
// outputs byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>

using PrinterMap = std::array<std::uint8_t, 128>;  // entry i: host code i + 0x20
using GraphicsCodes = std::array<std::uint8_t, 10>;

// The printer map screen: its explanation and column labels, then the grid
// of that name in tests/data/printer_map_grids.txt.
std::string printer_map_screen(const std::string& grid_name);
std::string printer_code_prompt();
std::string host_code_prompt();

std::string font_reference_screen();

// Sixteen newlines, the explanation and the ten items with their codes.
std::string graphics_screen(const GraphicsCodes& codes);
std::string item_prompt();
std::string code_prompt();
