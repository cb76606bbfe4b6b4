// Every message of start-up, load and save, from what the driver session
// reported: the data layer never speaks to the user itself.
#pragma once

#include "driver/driver_save.h"
#include "files/output_file.h"

// Where the text for a driver file that cannot be opened goes: the
// interactive program shows it on its screen; a command on standard error,
// since its standard output may be a table file or the printer.
enum class NotFoundTo { kStandardOutput, kStandardError };

// On standard error: "kaltomod: ", name (a path or a file name, as text from
// outside), text and, unless error is 0, ": " and the error's text.
void report_file_error(const char* name, const char* text, int error);

void report_path_too_long();
// After the not-found text, when the argument given for the directory is
// the driver file itself: the directory to give instead.
void report_driver_file_given(const char* given, const char* directory);
// Any outcome but kLoaded; shown_path names the file in a command's
// message that the file cannot be written.
void report_load(const LoadReport& report, NotFoundTo not_found_to, const char* shown_path);
// --output FILE: a failure to begin, write or end it, each line
// "kaltomod: " and FILE; and after a failure, that a regular FILE was left
// as it was.
void report_output(const OutputReport& report, const char* file);
void report_output_not_written(const char* file);
// Any outcome but kSaved, as the interactive W tells it after its echoed
// key; nothing for kSaved. shown_path names a file that is no longer one.
void report_save(const SaveReport& report, const char* shown_path);
// The same for a command (--apply): each line "kaltomod: " and the path,
// what failed and what the file now holds.
void report_command_save(const SaveReport& report, const char* shown_path);
