#include "app/driver_messages.h"

#include <cstring>

#include "console/console.h"
#include "platform_facts.h"

namespace {

// Who a message names the driver file as: the interactive program by its
// fixed name (path null), a command as "kaltomod: " and its path; then
// text, and the error's text unless error is 0.
void say_about(const char* path, const char* text, int error) {
  const char* who = path ? "kaltomod: " : "KALTO3.COD";
  if (!path) path = "";
  if (error != 0) say("%s%s%s: %s\n", who, path, text, error_text(error));
  else say("%s%s%s\n", who, path, text);
}

// The interactive program's words for a load or save: text, then ": " and
// the error's text unless error is 0, and a line end where it has none.
void say_error(const char* text, int error) {
  if (error != 0) say("%s: %s\n", text, error_text(error));
  else say(text[0] && text[std::strlen(text) - 1] == '\n' ? "%s" : "%s\n", text);
}

constexpr const char* kDriverNotFound =
    "Can't find KALTO3.COD.\n\n"
    "If KALTO3.COD is on another disk or directory, please supply the\n"
    "path on the command line.\n\n";

// What the file holds after a failed write.
void report_undo(const SaveReport& r, const char* path) {
  switch (r.undo) {
    case Undo::kNone:
      return;
    case Undo::kUntouched:
      say_about(path, " still holds what kaltomod read", 0);
      return;
    case Undo::kRestored:
      say_about(path, " was put back as kaltomod read it", 0);
      return;
    case Undo::kNotRestored:
      say_about(path, " could not be put back as kaltomod read it and may hold part of the changes",
          r.undo_error);
      return;
  }
}

// --output FILE's words for what failed.
const char* output_failure_text(OutputFailure failure) {
  switch (failure) {
    case OutputFailure::kNone:
    case OutputFailure::kExamine:
      return "";
    case OutputFailure::kIsDriver:
      return " is the driver file itself: --output does not write over it";
    case OutputFailure::kIsDirectory:
      return " is a directory: --output needs a file";
    case OutputFailure::kCreate:
      return ": can't make a new file beside it";
    case OutputFailure::kOpenDevice:
      return ": can't open it for writing";
    case OutputFailure::kRedirect:
      return ": can't send the output there";
    case OutputFailure::kWrite:
      return ": the write failed";
    case OutputFailure::kSync:
      return ": the flush to disk failed";
    case OutputFailure::kClose:
      return ": the close failed";
    case OutputFailure::kReplace:
      return ": can't put the new file in its place";
  }
  return "";
}

// The save's call that failed, in --apply's words.
const char* save_step_text(SaveStep step) {
  switch (step) {
    case SaveStep::kReadBack:
      return ": reading it back failed";
    case SaveStep::kWrite:
      return ": the write failed";
    case SaveStep::kSetLength:
      return ": setting its length failed";
    case SaveStep::kSync:
      return ": the flush to disk failed";
  }
  return "";
}

constexpr const char* kCloseFailed = ": the close failed";

// The interactive W's words for a failed close, kept exactly as scripts and
// users know them: the line end before the ".", and the error after it.
constexpr const char* kCantClose = "Can't close output file\n.";

// A name that is there but no file: one line after the not-found text or
// the save's message, saying what it is.
const char* name_kind_text(NameIs is) {
  switch (is) {
    case NameIs::kDirectory:
      return "a directory";
    case NameIs::kFifo:
      return "a FIFO";
    case NameIs::kDevice:
      return "a device";
    case NameIs::kSocket:
      return "a socket";
    case NameIs::kNothingToSay:
    case NameIs::kLinkLoop:
      break;
  }
  return "";
}

void report_name_kind(const char* shown_path, const NameKind& kind) {
  switch (kind.is) {
    case NameIs::kNothingToSay:
      return;
    case NameIs::kLinkLoop:
      say("kaltomod: %s is a symbolic link in a loop of links, not a file\n", shown_path);
      return;
    case NameIs::kDirectory:
    case NameIs::kFifo:
    case NameIs::kDevice:
    case NameIs::kSocket:
      say("kaltomod: %s is %s%s, not a file\n", shown_path, kind.link ? "a symbolic link to " : "",
          name_kind_text(kind.is));
      return;
  }
}

}  // namespace

void report_file_error(const char* name, const char* text, int error) { say_about(name, text, error); }

void report_path_too_long() { say("%s\n", kPathTooLong); }

void report_driver_file_given(const char* given, const char* directory) {
  say("kaltomod: %s is the driver file itself; give its directory: %s\n", given, directory);
}

void report_load(const LoadReport& report, NotFoundTo not_found_to, const char* shown_path) {
  switch (report.result) {
    case LoadResult::kLoaded:
      return;
    case LoadResult::kCannotWrite:
      if (not_found_to == NotFoundTo::kStandardError) {
        report_file_error(shown_path, ": can't open it for writing", report.error);
        return;
      }
      // The interactive program's screen stays the not-found one, as ever.
      print("%s", kDriverNotFound);
      report_file_error(shown_path, " is there but can't be opened for writing", report.error);
      return;
    case LoadResult::kCannotOpen:
      if (not_found_to == NotFoundTo::kStandardOutput) print("%s", kDriverNotFound);
      else say("%s", kDriverNotFound);
      if (report.over_path_limit && kFullPathOverLimit) say("%s\n", kFullPathOverLimit);
      report_name_kind(shown_path, report.kind);
      return;
    case LoadResult::kLocked:
      say("KALTO3.COD is locked by another program or kaltomod session; end that one first\n");
      return;
    case LoadResult::kNoMemory:
      if (report.needs_kib != 0)
        say("kaltomod needs %u KiB of free memory for this KALTO3.COD\n", report.needs_kib);
      say_error("Insufficient memory", report.error);
      return;
    case LoadResult::kTooLarge:
      say("KALTO3.COD is too large: a driver file is smaller than 64 KiB\n");
      return;
    case LoadResult::kShortRead:
      // Kept exactly as scripts and users know it, the line end before the
      // error's ": " too.
      say_error("Error reading KALTO3.COD\n", report.error);
      return;
    case LoadResult::kWrongVersion:
      say("KALTO3.COD must be Version 3.01.xx\n");
      return;
    case LoadResult::kGraphicsOutside:
      say("KALTO3.COD is damaged: its screen graphics table lies outside the file\n");
      return;
    case LoadResult::kPrinterOutside:
      say("KALTO3.COD is damaged: its printer character map lies outside the file\n");
      return;
  }
}

void report_output(const OutputReport& r, const char* file) {
  if (r.failure == OutputFailure::kNone) return;
  say_about(file, output_failure_text(r.failure), r.error);
}

void report_output_not_written(const char* file) { say_about(file, ": nothing was written", 0); }

void report_save(const SaveReport& r, const char* shown_path) {
  switch (r.result) {
    case SaveResult::kSaved:
      return;
    case SaveResult::kChanged:
      say("\nKALTO3.COD was changed by another program since kaltomod read it: "
          "nothing was written\n");
      if (r.reread == Reread::kDone)
        say("W again writes over those changes; Q quits without saving\n");
      else if (r.reread == Reread::kBusy)
        say("KALTO3.COD is now locked by another program or kaltomod session\n");
      else
        say_error("Can't read KALTO3.COD again", r.reread_error);
      report_name_kind(shown_path, r.kind);
      return;
    case SaveResult::kGone:
      say_error("\nCan't find KALTO3.COD to save it", r.error);
      report_name_kind(shown_path, r.kind);
      return;
    case SaveResult::kWriteFailed:
      // The echoed W's line ends here; ": " and the error stand on their own.
      say_error("\n", r.error);
      if (r.close_error != 0) say_error(kCantClose, r.close_error);
      report_undo(r, nullptr);
      return;
    case SaveResult::kCloseFailed:
      say_error(kCantClose, r.error);
      return;
    case SaveResult::kReopenFailed:
      say_error("\nCan't reopen KALTO3.COD to save it", r.error);
      report_name_kind(shown_path, r.kind);
      return;
  }
}

void report_command_save(const SaveReport& r, const char* shown_path) {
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
      what = save_step_text(r.step);
      break;
    case SaveResult::kCloseFailed:
      what = kCloseFailed;
      break;
    case SaveResult::kGone:
    case SaveResult::kReopenFailed:
      break;
  }
  say_about(shown_path, what, error);
  if (r.close_error != 0) say_about(shown_path, kCloseFailed, r.close_error);
  report_undo(r, shown_path);
  if (r.result == SaveResult::kCloseFailed)
    say_about(shown_path, " now holds the new tables, unconfirmed", 0);
}
