#include "app/commands.h"

#include <cstdint>
#include <initializer_list>

#include "app/driver_path.h"
#include "console/console.h"
#include "driver/driver_image.h"
#include "driver/table_text.h"
#include "driver/whole_file.h"
#include "reports/map_report.h"
#include "presets/presets.h"
#include "reports/table_apply.h"
#include "reports/table_export.h"
#include "reports/test_page.h"
#include "reports/test_screen.h"

const char* const kDriverNotFound =
    "Can't find KALTO3.COD.\n\n"
    "If KALTO3.COD is on another disk or directory, please supply the\n"
    "path on the command line.\n\n";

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

int apply(DriverImage& image, const DriverPath& path, const CommandLine& line,
          const TableEdits& edits) {
  if (show_table_changes(image, edits) == 0) {
    print("Nothing to change: %s already holds every entry of %s.\n", path.shown,
          line.apply);
    return 0;
  }
  if (line.dry_run) {
    print("Dry run: nothing written.\n");
    return 0;
  }
  apply_table_edits(image, edits);
  // Every outcome but saved is a failure, reported by the save itself.
  if (save_driver_image(image) != SaveResult::kSaved) return 1;
  print("Saved %s.\n", path.shown);
  return 0;
}

int run_on_driver(const CommandLine& line, const TableEdits& edits, DriverPath& path,
                  DriverImage& image) {
  if (!build_driver_path(line.directory, path)) {
    say(kPathTooLong);
    return 1;
  }
  switch (load_driver_image(image, path.typed, path.shown)) {
    case LoadResult::kLoaded:
      break;
    case LoadResult::kCannotOpen:
      // The interactive program's text, but on standard error: standard
      // output may be a table file or the printer.
      say(kDriverNotFound);
      return 1;
    default:
      return 1;
  }
  PrinterSet set;
  const PrinterSet* printer = line.printer && load_printer_set(line.printer, set) ? &set : nullptr;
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
      return apply(image, path, line, edits);
    default:
      return 1;
  }
}

}  // namespace

int run_command(const CommandLine& line, DriverPath& path, DriverImage& image) {
  int status = 0;
  if (line.command == Command::kPresets) {
    list_presets();
  } else {
    static TableEdits edits;
    if (line.command == Command::kApply && (status = read_edits(line.apply, edits)) != 0)
      return status;
    status = run_on_driver(line, edits, path, image);
  }
  // A report that never reached its file or printer is no success (the
  // failure itself was reported as it happened).
  flush_output();
  return output_failed() ? 1 : status;
}
