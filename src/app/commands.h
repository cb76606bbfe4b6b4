#pragma once

#include "app/command_line.h"
#include "app/driver_path.h"
#include "driver/driver_session.h"

// Runs one of the reports on the loaded driver file (--show, --export,
// --test-page, --test-screen; --apply is apply_command.h's); returns the
// exit status.
int run_command(const CommandLine& line, const DriverPath& path, const DriverSession& session);
