#pragma once

#include "app/command_line.h"

// The text shown when the driver file cannot be opened.
extern const char* const kDriverNotFound;

// Runs one of the commands beside the interactive program (--show,
// --export, --apply, --presets, --test-page, --test-screen); returns the
// exit status.
int run_command(const CommandLine& line);
