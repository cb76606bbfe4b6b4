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

namespace {

constexpr int kUsageStatus = 2;

void say(const char* message) { report_error(message, 0); }

// The file's name, a colon and what is wrong, on standard error.
void file_error(const char* file, const char* what, int error) {
  char text[300];
  std::size_t n = 0;
  for (const char* s : {"kaltomod: ", file, what[0] ? ": " : "", what})
    for (; *s && n < sizeof text - 1; ++s) text[n++] = *s;
  text[n] = '\0';
  report_error(text, error);
}

// The entries --apply is to set: a built-in preset, else a table file.
int read_edits(const char* source, TableEdits& edits) {
  if (const PresetData* preset = find_preset(source)) {
    preset_edits(*preset, edits);
    return 0;
  }
  static std::uint8_t text[kMaxTableFile];
  std::size_t n = 0;
  int read_error = 0;
  switch (file_read_whole(source, text, sizeof text, n, read_error)) {
    case WholeFile::kRead:
      break;
    case WholeFile::kTooLarge:
      file_error(source, "too large for a table file", 0);
      return kUsageStatus;
    case WholeFile::kCannotOpen:
    case WholeFile::kReadFailed:
      file_error(source, "", read_error);
      return kUsageStatus;
  }
  TableTextError error;
  if (parse_table_text(reinterpret_cast<const char*>(text), n, edits, error)) return 0;
  // "FILE:LINE: what", as compilers report.
  char line[24];
  std::size_t at = sizeof line - 1;
  line[at] = '\0';
  unsigned number = error.line;
  do line[--at] = static_cast<char>('0' + number % 10);
  while ((number /= 10) > 0 && at > 1);
  line[--at] = ':';
  char where[300];
  std::size_t w = 0;
  for (const char* s : {source, static_cast<const char*>(line + at), ": ",
                        static_cast<const char*>(error.what)})
    for (; *s && w < sizeof where - 1; ++s) where[w++] = *s;
  where[w] = '\0';
  say(where);
  return kUsageStatus;
}

// What --apply sets, read before the driver file is loaded.
TableEdits apply_edits;

int apply(DriverSession& session, const DriverPath& path, const CommandLine& line) {
  DriverImage& image = session.image;
  if (show_table_changes(image, apply_edits) == 0) {
    print("Nothing to change: %s already holds every entry of %s.\n", path.shown,
          line.apply);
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
    report_save(saved);
    return 1;
  }
  print("Saved %s.\n", path.shown);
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
      print_test_page(image, path.shown, printer);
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
