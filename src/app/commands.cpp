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

// A line of parts for standard error, numbers in decimal.
struct ErrorLine {
  char text[300];
  std::size_t n;
};

void add(ErrorLine& line, const char* s) {
  for (; *s && line.n < sizeof line.text - 1; ++s) line.text[line.n++] = *s;
  line.text[line.n] = '\0';
}

void add(ErrorLine& line, unsigned number) {
  char digits[12];
  std::size_t at = sizeof digits - 1;
  digits[at] = '\0';
  do digits[--at] = static_cast<char>('0' + number % 10);
  while ((number /= 10) > 0);
  add(line, digits + at);
}

// The file's name, a colon and what is wrong, on standard error.
void file_error(const char* file, const char* what, int error) {
  ErrorLine line{};
  for (const char* s : {"kaltomod: ", file, what[0] ? ": " : "", what}) add(line, s);
  report_error(line.text, error);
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
  static std::uint8_t text[kMaxTableFile];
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
    for (const char* part : {name, ":"}) add(line, part);
    add(line, error.line);
    for (const char* part : {": ", static_cast<const char*>(error.what)}) add(line, part);
    say(line.text);
  }
  if (bad > kBadLinesShown) {
    ErrorLine line{};
    for (const char* part : {name, ": and "}) add(line, part);
    add(line, bad - kBadLinesShown);
    add(line, bad - kBadLinesShown == 1 ? " more bad line" : " more bad lines");
    say(line.text);
  }
  return bad > 0 ? kUsageStatus : 0;
}

int apply(DriverImage& image, const DriverPath& path, const CommandLine& line,
          const TableEdits& edits) {
  if (show_table_changes(image, edits) == 0) {
    print("Nothing to change: %s already holds every entry of %s.\n", path.shown,
          is_standard_input(line.apply) ? kStandardInput : line.apply);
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
      print_test_page(image, path.shown, printer);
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
    // The name was found when the command line was read.
    if (const PresetData* preset = line.preset ? find_preset(line.preset) : nullptr)
      print_preset(*preset);
    else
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
