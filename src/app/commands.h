#pragma once

#include "app/command_line.h"
#include "app/driver_path.h"
#include "driver/driver_session.h"

// What a command needs before the driver file is loaded: --apply's table
// file or preset. 0, or the exit status of a table that cannot be used
// (reported here).
int read_command_input(const CommandLine& line);

// Runs one of the commands on the loaded driver file (--show, --export,
// --apply, --test-page, --test-screen); returns the exit status.
int run_command(const CommandLine& line, const DriverPath& path, DriverSession& session);
