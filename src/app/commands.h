#pragma once

#include "app/command_line.h"
#include "app/driver_path.h"
#include "driver/driver_image.h"

// The text shown when the driver file cannot be opened.
extern const char* const kDriverNotFound;

// Runs one of the commands beside the interactive program (--show,
// --export, --apply, --presets, --test-page, --test-screen); returns the
// exit status. path and image are the run's one driver path and image,
// built and loaded here if needed.
int run_command(const CommandLine& line, DriverPath& path, DriverImage& image);
