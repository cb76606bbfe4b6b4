#include "app/driver_messages.h"

#include "console/console.h"
#include "platform_facts.h"

namespace {

constexpr const char* kDriverNotFound =
    "Can't find KALTO3.COD.\n\n"
    "If KALTO3.COD is on another disk or directory, please supply the\n"
    "path on the command line.\n\n";

void report_undo(const SaveReport& r) {
  switch (r.undo) {
    case Undo::kNone:
      break;
    case Undo::kUntouched:
      report_error("KALTO3.COD still holds what kaltomod read", 0);
      break;
    case Undo::kRestored:
      report_error("KALTO3.COD was put back as kaltomod read it", 0);
      break;
    case Undo::kNotRestored:
      report_error("KALTO3.COD could not be put back as kaltomod read it and may hold part of "
                   "the changes",
                   r.undo_error);
      break;
  }
}

}  // namespace

void report_file_error(const char* name, const char* text, int error) {
  ErrorText m{};
  error_text_add(m, "kaltomod: ");
  error_text_add_outside(m, name);
  error_text_add(m, text);
  report_error(m.text, error);
}

void report_path_too_long() { report_error(kPathTooLong, 0); }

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

void report_save(const SaveReport& r) {
  switch (r.result) {
    case SaveResult::kSaved:
      return;
    case SaveResult::kChanged:
      report_error("\nKALTO3.COD was changed by another program since kaltomod read it: "
                   "nothing was written",
                   0);
      if (r.rebase == Rebase::kDone)
        report_error("W again writes over those changes; Q quits without saving", 0);
      else if (r.rebase == Rebase::kBusy)
        report_error("KALTO3.COD is now open in another kaltomod session", 0);
      else
        report_error("Can't read KALTO3.COD again", r.rebase_error);
      return;
    case SaveResult::kGone:
      report_error("\nCan't find KALTO3.COD to save it", r.error);
      return;
    case SaveResult::kWriteFailed:
      // The echoed W's line ends here; ": " and the error stand on their own.
      report_error("\n", r.error);
      if (r.close_error != 0) report_error("Can't close output file\n.", r.close_error);
      report_undo(r);
      return;
    case SaveResult::kCloseFailed:
      report_error("Can't close output file\n.", r.error);
      return;
    case SaveResult::kReopenFailed:
      report_error("\nCan't reopen KALTO3.COD to save it", r.error);
      return;
  }
}
