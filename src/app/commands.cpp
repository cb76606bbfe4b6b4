#include "app/commands.h"

#include <cstdint>
#include <initializer_list>

#include "app/driver_messages.h"
#include "console/console.h"
#include "driver/table_file.h"
#include "driver/table_text.h"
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
constexpr unsigned kBadLinesShown = kBadLinesKept;

// The entries --apply is to set: a built-in preset, else a table file,
// "-" standard input.
int read_edits(const char* source, TableEdits& edits) {
  if (const PresetData* preset = find_preset(source)) {
    preset_edits(*preset, edits);
    return 0;
  }
  // Read before the driver is loaded, while the stack is at its shallowest.
  TableInput input;
  int read_error = 0;
  bool standard_input = is_standard_input(source);
  const char* name = standard_input ? kStandardInput : source;
  switch (read_table_file(standard_input ? nullptr : source, input, edits, read_error)) {
    case TableFileResult::kRead:
      break;
    case TableFileResult::kTooLarge:
      file_error(name, "too large for a table file", 0);
      return kUsageStatus;
    case TableFileResult::kNulBytes:
      file_error(name, "holds NUL bytes: a table file in UTF-16 must begin with its byte order mark", 0);
      return kUsageStatus;
    case TableFileResult::kDevice:
      file_error(name, "a device, not a table file", 0);
      return kUsageStatus;
    case TableFileResult::kCannotOpen:
      file_error(name, "", read_error);
      if (const char* near = nearest_preset(source, false)) say_near_preset(near);
      return kUsageStatus;
    case TableFileResult::kReadFailed:
      file_error(name, "", read_error);
      return kUsageStatus;
  }
  for (unsigned i = 0; i < input.bad && i < kBadLinesShown; ++i) {
    // "FILE:LINE: what", as compilers report.
    ErrorLine line{};
    add_outside(line, name);
    add(line, ":");
    add(line, input.kept[i].line);
    add(line, ": ");
    add_outside(line, describe_bad_line(input.kept[i]).text);
    say(line.text);
  }
  unsigned bad = input.bad;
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
