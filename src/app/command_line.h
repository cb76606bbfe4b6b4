// The command line: GNU-style options anywhere, "--" ending them, the first
// other argument the directory and any further ones ignored.
#pragma once

#include "presets/presets.h"

enum class Command { kInteractive, kHelp, kVersion, kShow, kExport, kApply, kPresets, kTestPage, kTestScreen };

struct CommandLine {
  Command command = Command::kInteractive;
  const char* directory = nullptr;  // null: none given
  const char* apply = nullptr;      // --apply's FILE or PRESET, "-" standard input
  const char* printer = nullptr;    // --printer's SET
  const char* preset = nullptr;     // --presets' NAME; null: list them
  const PresetData* preset_data = nullptr;  // what NAME names, when preset is given
  PrinterSet printer_set{};         // what SET names, when printer is given
  const char* select = nullptr;     // --select's FAMILY; "" for none given
  PrinterSetup setup{};             // what --select sends, when select is given
  const char* output = nullptr;     // --output's FILE: standard output goes there
  bool dry_run = false;
};

// False after a usage error, which is then reported on standard error
// (the message and "Try 'kaltomod --help'.").
bool parse_command_line(int argc, char** argv, CommandLine& line);

// After a name that is no preset but near one: a line that offers that
// one and points to the list, on standard error.
void say_near_preset(const char* near);
