#include "app/driver_messages.h"

#include "console/console.h"
#include "platform_facts.h"

namespace {

// Who a message names the driver file as: the interactive program by its
// fixed name (path null), a command as "kaltomod: " and its path; then
// text, and the error's text unless error is 0.
void say(const char* path, const char* text, int error) {
  char room[kMessageBytes];
  TextSink m = error_sink(room);
  sink_text(m, path ? "kaltomod: " : "KALTO3.COD");
  if (path) sink_outside(m, path);
  sink_text(m, text);
  send_error(m, error);
}

constexpr const char* kDriverNotFound =
    "Can't find KALTO3.COD.\n\n"
    "If KALTO3.COD is on another disk or directory, please supply the\n"
    "path on the command line.\n\n";

// What the file holds after a failed write, by Undo.
constexpr const char* kHolds[] = {
    nullptr,
    " still holds what kaltomod read",
    " was put back as kaltomod read it",
    " could not be put back as kaltomod read it and may hold part of the changes",
};

void report_undo(const SaveReport& r, const char* path) {
  if (r.undo != Undo::kNone)
    say(path, kHolds[static_cast<int>(r.undo)], r.undo == Undo::kNotRestored ? r.undo_error : 0);
}

constexpr const char* kCloseFailed = ": the close failed";

// The interactive W's words for a failed close, kept exactly as scripts and
// users know them: the line end before the ".", and the error after it.
constexpr const char* kCantClose = "Can't close output file\n.";

}  // namespace

void report_file_error(const char* name, const char* text, int error) { say(name, text, error); }

void report_path_too_long() { report_error(kPathTooLong, 0); }

void report_driver_file_given(const char* given, const char* directory) {
  char room[kMessageBytes];
  TextSink m = error_sink(room);
  sink_text(m, "kaltomod: ");
  sink_outside(m, given);
  sink_text(m, " is the driver file itself; give its directory: ");
  sink_outside(m, directory);
  send_error(m, 0);
}

void report_load(const LoadReport& report, NotFoundTo not_found_to, const char* shown_path) {
  switch (report.result) {
    case LoadResult::kLoaded:
      return;
    case LoadResult::kCannotWrite:
      // The interactive program cannot tell it from a file not there.
      if (not_found_to == NotFoundTo::kStandardError) {
        report_file_error(shown_path, ": can't open it for writing", report.error);
        return;
      }
      [[fallthrough]];
    case LoadResult::kCannotOpen:
      if (not_found_to == NotFoundTo::kStandardOutput) print("%s", kDriverNotFound);
      else report_error(kDriverNotFound, 0);
      if (report.over_path_limit && kFullPathOverLimit) report_error(kFullPathOverLimit, 0);
      return;
    case LoadResult::kLocked:
      report_error("KALTO3.COD is open in another kaltomod session; end that one first", 0);
      return;
    case LoadResult::kNoMemory:
      report_error("Insufficient memory", report.error);
      return;
    case LoadResult::kTooLarge:
      report_error("KALTO3.COD is too large: a driver file is smaller than 64 KiB", 0);
      return;
    case LoadResult::kShortRead:
      // Kept exactly as scripts and users know it, the line end before the
      // error's ": " too.
      report_error("Error reading KALTO3.COD\n", report.error);
      return;
    case LoadResult::kWrongVersion:
      report_error("KALTO3.COD must be Version 3.01.xx", 0);
      return;
    case LoadResult::kGraphicsOutside:
      report_error("KALTO3.COD is damaged: its screen graphics table lies outside the file", 0);
      return;
    case LoadResult::kPrinterOutside:
      report_error("KALTO3.COD is damaged: its printer character map lies outside the file", 0);
      return;
  }
}

namespace {

const char* output_words(const OutputReport& r) {
  switch (r.failure) {
    case OutputFailure::kNone:
    case OutputFailure::kExamine:
      break;
    case OutputFailure::kIsDriver:
      return " is the driver file itself: --output does not write over it";
    case OutputFailure::kIsDirectory:
      return " is a directory: --output needs a file";
    case OutputFailure::kNoDevice:
      return r.port == OutputPort::kPrinter  ? ": no such printer port"
             : r.port == OutputPort::kSerial ? ": no such serial port"
                                             : ": no such device";
    case OutputFailure::kOverLimit:
      return ": its full path, the current directory included, is over DOS's limit of 80 characters";
    case OutputFailure::kNewOverLimit:
      return ": the full path of a new file beside it, the current directory included, is over "
             "DOS's limit of 80 characters";
    case OutputFailure::kOpenFile:
    case OutputFailure::kOpenDevice:
      return ": can't open it for writing";
    case OutputFailure::kCreate:
      return ": can't make a new file beside it";
    case OutputFailure::kRedirect:
      return ": can't send the output there";
    case OutputFailure::kWrite:
      return ": the write failed";
    case OutputFailure::kReadBack:
      return ": reading the output back failed";
    case OutputFailure::kSetLength:
      return ": setting its length failed";
    case OutputFailure::kSync:
      return ": the flush to disk failed";
    case OutputFailure::kClose:
      return ": the close failed";
    case OutputFailure::kReplace:
      return ": can't put the new file in its place";
  }
  return "";
}

}  // namespace

void report_output(const OutputReport& r, const char* file) {
  if (r.failure == OutputFailure::kNone) return;
  say(file, output_words(r), r.error);
}

void report_output_part_written(const char* file) { say(file, " may be part-written", 0); }

void report_output_not_written(const char* file) { say(file, ": nothing was written", 0); }

void report_save(const SaveReport& r) {
  switch (r.result) {
    case SaveResult::kSaved:
      return;
    case SaveResult::kChanged:
      report_error("\nKALTO3.COD was changed by another program since kaltomod read it: "
                   "nothing was written",
                   0);
      if (r.reread == Reread::kDone)
        report_error("W again writes over those changes; Q quits without saving", 0);
      else if (r.reread == Reread::kBusy)
        report_error("KALTO3.COD is now open in another kaltomod session", 0);
      else
        report_error("Can't read KALTO3.COD again", r.reread_error);
      return;
    case SaveResult::kGone:
      report_error("\nCan't find KALTO3.COD to save it", r.error);
      return;
    case SaveResult::kWriteFailed:
      // The echoed W's line ends here; ": " and the error stand on their own.
      report_error("\n", r.error);
      if (r.close_error != 0) report_error(kCantClose, r.close_error);
      report_undo(r, nullptr);
      return;
    case SaveResult::kCloseFailed:
      report_error(kCantClose, r.error);
      return;
    case SaveResult::kReopenFailed:
      report_error("\nCan't reopen KALTO3.COD to save it", r.error);
      return;
  }
}

void report_command_save(const SaveReport& r, const char* shown_path) {
  static const char* const kSteps[] = {": reading it back failed", ": the write failed",
                                       ": setting its length failed", ": the flush to disk failed"};
  const char* what = ": can't open it to save it";  // gone, or not to be opened again
  int error = r.error;
  switch (r.result) {
    case SaveResult::kSaved:
      return;
    case SaveResult::kChanged:
      what = " was changed by another program since kaltomod read it: nothing was written";
      error = 0;
      break;
    case SaveResult::kWriteFailed:
      what = kSteps[static_cast<int>(r.step)];
      break;
    case SaveResult::kCloseFailed:
      what = kCloseFailed;
      break;
    case SaveResult::kGone:
    case SaveResult::kReopenFailed:
      break;
  }
  say(shown_path, what, error);
  if (r.close_error != 0) say(shown_path, kCloseFailed, r.close_error);
  report_undo(r, shown_path);
  if (r.result == SaveResult::kCloseFailed)
    say(shown_path, " now holds the new tables, unconfirmed", 0);
}
