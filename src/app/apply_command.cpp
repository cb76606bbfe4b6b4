#include "app/apply_command.h"

#include <cstdint>

#include "app/driver_messages.h"
#include "console/console.h"
#include "driver/table_edits.h"
#include "driver/whole_file.h"
#include "presets/presets.h"
#include "reports/table_apply.h"
#include "tables/codes.h"

namespace {

constexpr int kUsageStatus = 2;

// What --apply - reads from, as messages name it.
constexpr const char* kStandardInput = "standard input";

bool is_standard_input(const char* source) { return source[0] == '-' && source[1] == '\0'; }

// Enough bad lines to mend a file by, not a screenful per byte of a file
// that is no table file at all.
constexpr unsigned kBadLinesShown = 20;

}  // namespace

int read_apply_edits(const char* source, TableEdits& edits) {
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
      report_file_error(name, ": too large for a table file", 0);
      return kUsageStatus;
    case WholeFile::kDevice:
      report_file_error(name, ": a device, not a table file", 0);
      return kUsageStatus;
    case WholeFile::kCannotOpen:
      report_file_error(name, "", read_error);
      if (const char* near = nearest_preset(source, false)) say_near_preset(near);
      return kUsageStatus;
    case WholeFile::kReadFailed:
      report_file_error(name, "", read_error);
      return kUsageStatus;
  }
  TableText reader;
  TableTextError error;
  start_table_text(reader, reinterpret_cast<const char*>(text), n, edits);
  unsigned bad = 0;
  while (next_bad_line(reader, edits, error)) {
    if (++bad > kBadLinesShown) continue;
    // "FILE:LINE: what", as compilers report; the line's token as text
    // from outside.
    char room[kMessageBytes];
    TextSink m = error_sink(room);
    sink_outside(m, name);
    sink_format(m, ":%u: %s", error.line, error.what);
    if (error.after) {
      sink_text(m, "'");
      sink_outside_bytes(m, error.token, error.token_length);
      sink_format(m, "%s'%s", error.token_cut ? "..." : "", error.after);
    }
    send_error(m, 0);
  }
  if (bad > kBadLinesShown) {
    char room[kMessageBytes];
    TextSink m = error_sink(room);
    sink_outside(m, name);
    unsigned more = bad - kBadLinesShown;
    sink_format(m, ": and %u %s", more, more == 1 ? "more bad line" : "more bad lines");
    send_error(m, 0);
  }
  return bad > 0 ? kUsageStatus : 0;
}

namespace {

// --apply never changes the bytes that the load checks the file and finds
// the tables by (25: the version, 26-29: the tables' offsets), whatever the
// offsets make of them: each entry that would is named, and nothing is
// written. True when there is one.
bool refuse_fixed_fields(const DriverImage& image, const TableEdits& edits, const char* shown_path) {
  bool refused = false;
  for (unsigned i = 0; i < 10; ++i) {
    std::size_t at = kVersionHighAt + i / 2;
    bool printer = i % 2 == 0;
    int k = edit_changing_byte(image, edits, at, printer);
    if (k < 0) continue;
    refused = true;
    const char* what = at == kVersionHighAt ? "the version" : "a table offset";
    char room[48];
    TextSink words = line_sink(room, sizeof room);
    if (printer)
      sink_format(words, ": printer %02X would change %s", static_cast<unsigned>(k + kFirstHostCode), what);
    else sink_format(words, ": graphics %d would change %s", k, what);
    report_file_error(shown_path, room, 0);
  }
  if (refused) report_file_error(shown_path, ": nothing was written", 0);
  return refused;
}

}  // namespace

int run_apply(DriverSession& session, const DriverPath& path, const CommandLine& line,
              const TableEdits& edits) {
  DriverImage& image = session.image;
  if (refuse_fixed_fields(image, edits, path.shown)) return 1;
  if (show_table_changes(image, edits) == 0) {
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
  apply_table_edits(image, edits);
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

