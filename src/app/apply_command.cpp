#include "app/apply_command.h"

#include <cstddef>
#include <cstdint>

#include "app/driver_messages.h"
#include "console/console.h"
#include "driver/driver_image.h"
#include "driver/table_edits.h"
#include "driver/table_file.h"
#include "presets/presets.h"
#include "reports/table_apply.h"
#include "tables/codes.h"

namespace {

constexpr int kUsageStatus = 2;

// What --apply - reads from, as messages name it.
constexpr const char* kStandardInput = "standard input";

bool is_standard_input(const char* source) { return source[0] == '-' && source[1] == '\0'; }

// A FIFO whose writer has not come: said once, where someone may be
// watching, so that the wait is not taken for a hang.
void say_waiting_for_writer(const char* path) {
  if (console_errors_on_screen()) say("kaltomod: waiting for a writer on %s\n", path);
}

// Enough bad lines to mend a file by, not a screenful per byte of a file
// that is no table file at all.
constexpr unsigned kBadLinesShown = kBadLinesKept;

}  // namespace

int read_apply_edits(const char* source, TableEdits& edits) {
  if (const PresetData* preset = find_preset(source)) {
    preset_edits(*preset, edits);
    return 0;
  }
  // Read before the driver is loaded, while the stack is at its shallowest.
  TableInput input;
  int read_error = 0;
  bool standard_input = is_standard_input(source);
  const char* name = standard_input ? kStandardInput : source;
  // Typed lines, in the terminal's own mode: the user is told how to end them.
  if (standard_input && console_input_is_keyboard())
    say("kaltomod: reading a table from the terminal: end it with %s\n", console_end_key());
  switch (read_table_file(standard_input ? nullptr : source, input, edits, read_error,
                          say_waiting_for_writer)) {
    case TableFileResult::kRead:
      break;
    case TableFileResult::kTooLarge:
      report_file_error(name, ": too large for a table file", 0);
      return kUsageStatus;
    case TableFileResult::kNulBytes:
      report_file_error(
          name, ": holds NUL bytes: a table file in UTF-16 must begin with its byte order mark", 0);
      return kUsageStatus;
    case TableFileResult::kOddUtf16:
      report_file_error(name, ": UTF-16 with an odd number of bytes: cut short, or not UTF-16", 0);
      return kUsageStatus;
    case TableFileResult::kUtf32:
      report_file_error(name, ": UTF-32, which a table file cannot be: save it as UTF-8 or UTF-16", 0);
      return kUsageStatus;
    case TableFileResult::kDevice:
      report_file_error(name, ": a device, not a table file", 0);
      return kUsageStatus;
    case TableFileResult::kCannotOpen:
      report_file_error(name, "", read_error);
      if (const char* near = nearest_preset(source, false)) say_near_preset(near);
      return kUsageStatus;
    case TableFileResult::kReadFailed:
      report_file_error(name, "", read_error);
      return kUsageStatus;
  }
  unsigned bad = input.bad;
  for (unsigned i = 0; i < bad && i < kBadLinesShown; ++i) {
    const TableTextError& error = input.kept[i];
    // "FILE:LINE: what", as compilers report; the line's token as text
    // from outside, a NUL in it (UTF-16 holds them) as '?', which no name
    // holds.
    if (!error.after) {
      say("%s:%u: %s\n", name, error.line, error.what);
      continue;
    }
    char token[kTokenShown + 1];
    for (std::size_t b = 0; b < error.token_length; ++b) token[b] = error.token[b] ? error.token[b] : '?';
    token[error.token_length] = '\0';
    say("%s:%u: %s'%s%s'%s\n", name, error.line, error.what, token, error.token_cut ? "..." : "",
        error.after);
  }
  if (bad > kBadLinesShown) {
    unsigned more = bad - kBadLinesShown;
    say("%s: and %u %s\n", name, more, more == 1 ? "more bad line" : "more bad lines");
  }
  return bad > 0 ? kUsageStatus : 0;
}

namespace {

// --apply never changes the bytes that the load checks the file and finds
// the tables by (25: the version, 26-29: the tables' offsets), whatever the
// offsets make of them: each entry that would is named, and nothing is
// written. True when there is one.
bool refuse_fixed_fields(const DriverImage& image, const TableEdits& edits, const char* shown_path) {
  // Each of those bytes in each of the two tables, printer first.
  constexpr std::size_t kFixedFieldsEnd = kPrinterOffsetAt + sizeof(std::uint16_t);
  constexpr std::size_t kTables = 2;
  constexpr std::size_t kChecks = (kFixedFieldsEnd - kVersionHighAt) * kTables;
  bool refused = false;
  for (std::size_t i = 0; i < kChecks; ++i) {
    std::size_t at = kVersionHighAt + i / kTables;
    bool printer = i % kTables == 0;
    int k = edit_changing_byte(image, edits, at, printer);
    if (k < 0) continue;
    refused = true;
    const char* what = at == kVersionHighAt ? "the version" : "a table offset";
    if (printer)
      say("kaltomod: %s: printer %02X would change %s\n", shown_path,
          static_cast<unsigned>(k + kFirstHostCode), what);
    else say("kaltomod: %s: graphics %d would change %s\n", shown_path, k, what);
  }
  return refused;
}

// Two entries of one file on one byte of the driver (a table that lies
// inside the other, as the offsets allow) that would set it to different
// values: which the file means cannot be told, so each pair is named.
bool refuse_disagreeing_entries(const DriverImage& image, const TableEdits& edits,
                                const char* shown_path) {
  bool refused = false;
  for (int item = 0; item < kGraphicsItems; ++item) {
    int k = printer_entry_against(image, edits, item);
    if (k < 0) continue;
    refused = true;
    say("kaltomod: printer %02X and graphics %d are the same byte of %s\n",
        static_cast<unsigned>(k + kFirstHostCode), item, shown_path);
  }
  return refused;
}

}  // namespace

int run_apply(DriverSession& session, const DriverPath& path, const CommandLine& line,
              const TableEdits& edits) {
  DriverImage& image = session.image;
  bool fixed = refuse_fixed_fields(image, edits, path.shown);
  if (refuse_disagreeing_entries(image, edits, path.shown) || fixed) {
    report_file_error(path.shown, ": nothing was written", 0);
    return 1;
  }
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
  flush_output();  // the changes show while the file is written
  // Every outcome but saved is a failure.
  SaveReport saved = save_driver(session);
  if (saved.result != SaveResult::kSaved) {
    report_command_save(saved, path.shown);
    return 1;
  }
  print("Saved %s.\n", path.shown);
  return 0;
}

