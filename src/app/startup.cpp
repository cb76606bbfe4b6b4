#include "app/startup.h"

#include "app/apply_command.h"
#include "app/command_line.h"
#include "app/commands.h"
#include "app/driver_messages.h"
#include "app/driver_path.h"
#include "app/main_menu.h"
#include "app/platform_help.h"
#include "console/console.h"
#include "driver/driver_session.h"
#include "files/output_file.h"
#include "platform_facts.h"
#include "presets/presets.h"
#include "reports/table_export.h"

namespace {

// --help, in pieces around the platform's own lines (platform_help.h).
constexpr const char* kUsageHead =
    "Usage: kaltomod [DIRECTORY]\n"
    "       kaltomod --show [--printer SET] [--output FILE] [DIRECTORY]\n"
    "       kaltomod --export [--output FILE] [DIRECTORY]\n"
    "       kaltomod --apply FILE|PRESET [--dry-run] [DIRECTORY]\n"
    "       kaltomod --presets [PRESET [--output FILE]]\n"
    "       kaltomod --test-page [--printer SET [--select[=FAMILY]]] [--output FILE]\n"
    "                [DIRECTORY]\n"
    "       kaltomod --test-screen [--output FILE] [DIRECTORY]\n"
    "Changes the printer character set and the screen block graphics codes in\n"
    "KALTO3.COD, the KALTO III console driver, in DIRECTORY or else in the current\n";
constexpr const char* kUsageShow =
    "Nothing is written to the file before W at the menu.\n"
    "\n"
    "  --show           both tables in characters ";
constexpr const char* kUsageOptions =
    "\n"
    "  --printer SET    with --show: what printer set SET prints, marked where it\n"
    "                   differs; with --test-page: its names of the bytes sent\n"
    "  --export         both tables as a table file, on standard output\n"
    "  --apply FILE     sets the entries a table file names: \"printer HH PP\" for\n"
    "                   host code HH, \"graphics N CC\" for graphics item N\n"
    "  --apply PRESET   the same from a built-in preset\n"
    "  --apply -        the same from standard input\n"
    "  --dry-run        with --apply: shows the changes and writes nothing\n"
    "  --presets        lists the built-in presets\n"
    "  --presets PRESET prints PRESET as a table file, to change and --apply\n"
    "  --test-page      a printer test page on standard output: raw bytes, CR LF,\n"
    "                   a form feed at the end; send it to the printer\n"
    "                   ";
constexpr const char* kUsageTail =
    "\n"
    "  --select[=FAMILY] with --test-page --printer SET: the page begins with the\n"
    "                   command that selects SET on an epson or pcl printer\n"
    "                   (FAMILY; needed for cp437 and cp850, which have both)\n"
    "  --test-screen    a box drawn with the screen graphics codes\n"
    "  --output FILE    with the commands above that print: the output goes to\n"
    "                   FILE instead, byte for byte, as \"> FILE\" would take it;\n"
    "                   a FILE of one name, the runner's own, or a new one, is\n"
    "                   written whole or not at all, any other once the whole\n"
    "                   output is ready; a device (a printer, PRN) directly;\n"
    "                   \"-\" is standard output\n"
    "  --help           show this text\n"
    "  --version        show the version\n"
    "Options may stand anywhere; \"--\" ends them. Only W and --apply write the file.\n"
    "\n"
    "Exit status: 0 after Q or a completed W or command, 1 when the file cannot be\n"
    "used, input ends at the menu or --apply cannot save, 2 for a bad option or a\n"
    "bad table file.\n";

constexpr const char* kVersion =
    "kaltomod " KALTOMOD_VERSION "\n"
    "Copyright 2026 the kaltomod developers\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// The text through a buffer of the program's own, since on DOS it lies in
// the image's segment. A CR stays with the byte after it, which tells how
// it is shown.
void show_driver_text(const DriverText& text) {
  unsigned char part[64];
  for (std::size_t at = 0; at < text.length;) {
    std::size_t n = text.length - at < sizeof part ? text.length - at : sizeof part;
    copy_from_image(part, text.bytes + at, n);
    if (n > 1 && part[n - 1] == '\r' && at + n < text.length) --n;
    put_driver_text(part, n);
    at += n;
  }
}

// A directory argument that is the driver file itself, there to be read:
// the not-found text stays as it is, and a line after it says what to give.
void point_to_directory(const char* given) {
  DriverPath as_file;
  char directory[kPathSize];
  if (!names_driver_file(given, as_file, directory)) return;
  DriverFile file;
  if (file_open(file, as_file.typed, as_file.shown, OpenMode::kReadOnly) != 0) return;
  file_release(file);
  report_driver_file_given(given, directory);
}

// Everything one run holds, made once by run_kaltomod and passed down: the
// session lives, with its open file, for the whole run.
struct Run {
  CommandLine line;
  DriverPath path;
  DriverSession session;
  TableEdits apply_edits;  // --apply's, read before the load
  CommandOutput output;    // --output FILE's, from before the command's first byte to after its last
};

bool begin_output(Run& run, const char* driver_path) {
  if (!run.line.output) return true;
  flush_output();  // nothing of before goes to FILE
  OutputReport begun = output_begin(run.output, run.line.output, driver_path);
  if (begun.failure != OutputFailure::kNone) {
    report_output(begun, run.line.output);
    return false;
  }
  standard_output_moved(true);
  return true;
}

// The command's status, or 1 when its output did not reach FILE whole.
int end_output(Run& run, int status) {
  const char* file = run.line.output;
  if (!file) return status;
  flush_output();
  int write_error = standard_output_error();
  bool keep = status == 0 && write_error == 0;
  OutputReport ended = output_end(run.output, keep);
  standard_output_moved(false);
  if (write_error != 0) report_output({OutputFailure::kWrite, write_error}, file);
  if (ended.failure != OutputFailure::kNone) report_output(ended, file);
  if (keep && ended.failure == OutputFailure::kNone) return status;
  if (ended.part_written) report_output_part_written(file);
  else if (!run.output.device) report_output_not_written(file);
  return status != 0 ? status : 1;
}

void show_banner() {
  print("\n\n\n\n\n\n\n\n");
  print("KALTOMOD  KALTO III Console Driver Modification Program  Version " KALTOMOD_VERSION "\n"
        "Made 2026 by the kaltomod developers\n"
        "Keep a copy of KALTO3.COD: changes are written over the file itself.\n\n");
}

// What follows the load: its failure told, or the command or the menu run.
int run_loaded(Run& run, const LoadReport& loaded, bool interactive) {
  const CommandLine& line = run.line;
  if (loaded.result != LoadResult::kLoaded) {
    report_load(loaded, interactive ? NotFoundTo::kStandardOutput : NotFoundTo::kStandardError,
                run.path.shown);
    if (loaded.result == LoadResult::kCannotOpen ||
        (interactive && loaded.result == LoadResult::kCannotWrite))
      point_to_directory(line.directory);
    return 1;
  }
  if (line.command == Command::kApply) return run_apply(run.session, run.path, line, run.apply_edits);
  if (!interactive) {
    if (!begin_output(run, run.session.file.opened_path)) return 1;
    return end_output(run, run_command(line, run.path, run.session));
  }

  print("Modifying %s:\n\n", run.path.shown);
  show_driver_text(driver_text(run.session.image));
  return main_menu(run.session, run.path.shown);
}


}  // namespace

int run_kaltomod(int argc, char** argv) {
  Run run;
  const CommandLine& line = run.line;
  if (!parse_command_line(argc, argv, run.line)) return 2;
  switch (line.command) {
    case Command::kHelp:
      // After the build's own notes, where its own manual is.
      print("%s%s%s%s%s%s%s%s\nFull documentation: %s.\n", kUsageHead, kHelpDirectory, kUsageShow,
            kHelpShowCharacters, kUsageOptions, kHelpToPrinter, kUsageTail, kBuildNotes, kManualPlace);
      return 0;
    case Command::kVersion:
      print("%s", kVersion);
      return 0;
    case Command::kPresets:
      // The name was found when the command line was read.
      if (!line.preset_data) {
        list_presets();
        return 0;
      }
      if (!begin_output(run, nullptr)) return 1;
      print_preset(*line.preset_data);
      return end_output(run, 0);
    default:
      break;
  }
  bool apply = line.command == Command::kApply;
  if (apply)
    if (int status = read_apply_edits(line.apply, run.apply_edits)) return status;
  if (!build_driver_path(line.directory, run.path)) {
    report_path_too_long();
    return 1;
  }

  bool interactive = line.command == Command::kInteractive;
  if (interactive) {
    console_take_keys();
    show_banner();
  }
  flush_output();  // the banner shows while the file is opened and locked
  // Only the menu's W and --apply write: every other command, and a dry
  // run, reads the file as a read-only one allows, beside other readers.
  OpenMode mode = interactive || (apply && !line.dry_run) ? OpenMode::kReadWrite : OpenMode::kReadOnly;
  LoadReport loaded = load_driver(run.session, run.path.typed, run.path.shown, mode);
  int status = run_loaded(run, loaded, interactive);
  // What the load took is given back here, whatever came of it.
  end_session(run.session);
  return status;
}
