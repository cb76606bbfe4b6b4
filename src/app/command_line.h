// The command line: GNU-style options anywhere, "--" ending them, the first
// other argument the directory and any further ones ignored.
#pragma once

enum class Command { kInteractive, kHelp, kVersion, kShow, kExport, kApply, kPresets, kTestPage, kTestScreen };

struct CommandLine {
  Command command = Command::kInteractive;
  const char* directory = nullptr;  // null: none given
  const char* apply = nullptr;      // --apply's FILE or PRESET
  const char* printer = nullptr;    // --printer's SET
  const char* select = nullptr;     // --select's FAMILY; "" for none given
  bool dry_run = false;
};

// False after a usage error, which is then reported on standard error
// (the message and "Try 'kaltomod --help'.").
bool parse_command_line(int argc, char** argv, CommandLine& line);
