#include "app/commands.h"

#include <cstdint>
#include <initializer_list>

#include "app/driver_messages.h"
#include "console/console.h"
#include "driver/table_text.h"
#include "driver/whole_file.h"
#include "reports/map_report.h"
#include "presets/presets.h"
#include "reports/table_apply.h"
#include "reports/table_export.h"
#include "reports/test_page.h"
#include "reports/test_screen.h"
#include "tables/codes.h"

namespace {

constexpr int kUsageStatus = 2;

void say(const char* message) { report_error(message, 0); }

// A line of parts for standard error; what came from outside (a file's
// name, a line's token) shown as text from outside.
using ErrorLine = ErrorText;

void add(ErrorLine& line, const char* s) { error_text_add(line, s); }
void add_outside(ErrorLine& line, const char* s) { error_text_add_outside(line, s); }
void add(ErrorLine& line, unsigned number, unsigned base = 10, unsigned digits = 1) {
  error_text_add_number(line, number, base, digits);
}

// The file's name, a colon and what is wrong, on standard error.
void file_error(const char* file, const char* what, int error) {
  ErrorLine line{};
  for (const char* s : {what[0] ? ": " : "", what}) add(line, s);
  report_file_error(file, line.text, error);
}

// What --apply - reads from, as messages name it.
constexpr const char* kStandardInput = "standard input";

bool is_standard_input(const char* source) { return source[0] == '-' && source[1] == '\0'; }

// Enough bad lines to mend a file by, not a screenful per byte of a file
// that is no table file at all.
constexpr unsigned kBadLinesShown = 20;

// The entries --apply is to set: a built-in preset, else a table file,
// "-" standard input.
int read_edits(const char* source, TableEdits& edits) {
  if (const PresetData* preset = find_preset(source)) {
    preset_edits(*preset, edits);
    return 0;
  }
  // On the stack, which is at its shallowest here, before the driver is
  // loaded: on DOS the program's segment has no room to keep it for the run.
  std::uint8_t text[kMaxTableFile];
  std::size_t n = 0;
  int read_error = 0;
  bool input = is_standard_input(source);
  const char* name = input ? kStandardInput : source;
  switch (file_read_whole(input ? nullptr : source, text, sizeof text, n, read_error)) {
    case WholeFile::kRead:
      break;
    case WholeFile::kTooLarge:
      file_error(name, "too large for a table file", 0);
      return kUsageStatus;
    case WholeFile::kDevice:
      file_error(name, "a device, not a table file", 0);
      return kUsageStatus;
    case WholeFile::kCannotOpen:
      file_error(name, "", read_error);
      if (const char* near = nearest_preset(source, false)) say_near_preset(near);
      return kUsageStatus;
    case WholeFile::kReadFailed:
      file_error(name, "", read_error);
      return kUsageStatus;
  }
  TableText reader;
  TableTextError error;
  start_table_text(reader, reinterpret_cast<const char*>(text), n, edits);
  unsigned bad = 0;
  while (next_bad_line(reader, edits, error)) {
    if (++bad > kBadLinesShown) continue;
    // "FILE:LINE: what", as compilers report.
    ErrorLine line{};
    add_outside(line, name);
    add(line, ":");
    add(line, error.line);
    add(line, ": ");
    add_outside(line, error.what);
    say(line.text);
  }
  if (bad > kBadLinesShown) {
    ErrorLine line{};
    add_outside(line, name);
    add(line, ": and ");
    add(line, bad - kBadLinesShown);
    add(line, bad - kBadLinesShown == 1 ? " more bad line" : " more bad lines");
    say(line.text);
  }
  return bad > 0 ? kUsageStatus : 0;
}

// What --apply sets, read before the driver file is loaded.
TableEdits apply_edits;

// --apply never changes the bytes that the load checks the file and finds
// the tables by (25: the version, 26-29: the tables' offsets), whatever the
// offsets make of them: each entry that would is named, and nothing is
// written. True when there is one.
bool refuse_fixed_fields(const DriverImage& image, const char* shown_path) {
  bool refused = false;
  for (unsigned i = 0; i < 10; ++i) {
    std::size_t at = kVersionHighAt + i / 2;
    bool printer = i % 2 == 0;
    int k = edit_changing_byte(image, apply_edits, at, printer);
    if (k < 0) continue;
    refused = true;
    ErrorLine line{};
    add(line, printer ? ": printer " : ": graphics ");
    if (printer) add(line, static_cast<unsigned>(k + kFirstHostCode), 16, 2);
    else add(line, static_cast<unsigned>(k));
    add(line, at == kVersionHighAt ? " would change the version" : " would change a table offset");
    report_file_error(shown_path, line.text, 0);
  }
  if (refused) report_file_error(shown_path, ": nothing was written", 0);
  return refused;
}

int apply(DriverSession& session, const DriverPath& path, const CommandLine& line) {
  DriverImage& image = session.image;
  if (refuse_fixed_fields(image, path.shown)) return 1;
  if (show_table_changes(image, apply_edits) == 0) {
    print("Nothing to change: ");
    put_outside_text(path.shown);
    print(" already holds every entry of ");
    put_outside_text(is_standard_input(line.apply) ? kStandardInput : line.apply);
    print(".\n");
    return 0;
  }
  if (line.dry_run) {
    print("Dry run: nothing written.\n");
    return 0;
  }
  apply_table_edits(image, apply_edits);
  // Every outcome but saved is a failure.
  SaveReport saved = save_driver(session);
  if (saved.result != SaveResult::kSaved) {
    report_command_save(saved, path.shown);
    return 1;
  }
  print("Saved ");
  put_outside_text(path.shown);
  print(".\n");
  return 0;
}

}  // namespace

int read_command_input(const CommandLine& line) {
  return line.command == Command::kApply ? read_edits(line.apply, apply_edits) : 0;
}

int run_command(const CommandLine& line, const DriverPath& path, DriverSession& session) {
  const DriverImage& image = session.image;
  const PrinterSet* printer = line.printer ? &line.printer_set : nullptr;
  switch (line.command) {
    case Command::kShow:
      show_map(image, path.shown, printer, console_utf8());
      return 0;
    case Command::kExport:
      export_tables(image, path.shown);
      return 0;
    case Command::kTestPage:
      print_test_page(image, path.shown, printer, line.select);
      return 0;
    case Command::kTestScreen:
      print_test_screen(image, path.shown, console_utf8());
      return 0;
    case Command::kApply:
      return apply(session, path, line);
    case Command::kInteractive:
    case Command::kHelp:
    case Command::kVersion:
    case Command::kPresets:
      break;  // none of them a command on the driver file
  }
  return 1;
}
