#pragma once

#include "app/command_line.h"
#include "driver/driver_image.h"

// The text shown when the driver file cannot be opened.
extern const char* const kDriverNotFound;

// Runs one of the commands beside the interactive program (--show,
// --export, --apply, --presets, --test-page, --test-screen); returns the
// exit status. image is the run's one driver image, loaded here if needed.
int run_command(const CommandLine& line, DriverImage& image);
