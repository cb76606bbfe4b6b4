// Every message of start-up, load and save, from what the driver session
// reported: the data layer never speaks to the user itself.
#pragma once

#include "driver/driver_session.h"

// Where the text for a driver file that cannot be opened goes: the
// interactive program shows it on its screen; a command on standard error,
// since its standard output may be a table file or the printer.
enum class NotFoundTo { kStandardOutput, kStandardError };

void report_path_too_long();
// Any outcome but kLoaded.
void report_load(const LoadReport& report, NotFoundTo not_found_to);
// Any outcome but kSaved; nothing for kSaved.
void report_save(const SaveReport& report);
