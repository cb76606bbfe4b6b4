// --apply FILE|PRESET: its entries are read before the driver file is
// loaded (a table file's text on the stack, which is then at its
// shallowest), then checked against the loaded file, shown and saved.
#pragma once

#include "app/command_line.h"
#include "app/driver_path.h"
#include "driver/driver_session.h"
#include "driver/table_text.h"

// The entries of a built-in preset, else of a table file, "-" standard
// input: 0, or the exit status of a table that cannot be used (reported
// here).
int read_apply_edits(const char* source, TableEdits& edits);

// Sets them in the loaded file and saves it, unless one would change the
// file's fixed fields, none changes anything or it is a dry run; returns
// the exit status.
int run_apply(DriverSession& session, const DriverPath& path, const CommandLine& line,
              const TableEdits& edits);
