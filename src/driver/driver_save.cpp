// Saving the image: the check that the file is still the one read, the
// write, and putting the file back as it was when a write fails part-way.
// All of a save's messages are printed by report_save, from what the save
// recorded, so nothing between a failure and its report can change them.
#include <cerrno>

#include "console/console.h"
#include "driver/driver_image.h"

namespace {

constexpr std::uint32_t kMaxHeld = 0xFFFF;

// Read back in pieces: the file is compared, never held a second time.
std::uint8_t piece[kReadBackPiece];

enum class Undo {
  kNone,        // no write was made
  kUntouched,   // the save wrote nothing: the file is as it was
  kRestored,    // what was written was put back
  kNotRestored, // the file may hold part of the changes
};

enum class Rebase { kNone, kDone, kBusy, kFailed };

// What one save did, for report_save.
struct SaveReport {
  SaveResult result = SaveResult::kSaved;
  int error = 0;        // the failure's
  int close_error = 0;  // a close that failed after a failed write
  Undo undo = Undo::kNone;
  int undo_error = 0;
  Rebase rebase = Rebase::kNone;
  int rebase_error = 0;
};

std::uint32_t larger(std::uint32_t a, std::uint32_t b) { return a > b ? a : b; }

// Byte by byte: on DOS the image and the copy lie outside the program's memory.
template <typename A, typename B>
bool same_bytes(const A* a, const B* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Whether the open file holds exactly the bytes as read, length included.
int read_back(DriverImage& image, bool& same) {
  same = false;
  if (int error = file_rewind(image.file)) return error;
  std::uint32_t at = 0;
  for (;;) {
    std::size_t got = 0;
    if (int error = file_read(image.file, piece, sizeof piece, got)) return error;
    if (got == 0) break;
    if (!image.read_held || at + got > image.read_size ||
        !same_bytes(piece, image.read_copy.bytes + at, got))
      return 0;
    at += static_cast<std::uint32_t>(got);
    if (got < sizeof piece) break;  // the end of the file
  }
  same = at == image.read_size;
  return 0;
}

enum class Check { kSame, kChanged, kGone, kFailed };

// Whether the file at the path is still the one read and, unless a failed
// save of this session left it unsure, still holds what was read.
Check check_file(DriverImage& image, int& error) {
  FileIdentity at_path, opened;
  if ((error = file_path_identity(image.file, at_path))) return Check::kGone;
  if ((error = file_identity(image.file, opened))) return Check::kFailed;
  if (!same_file(at_path, image.identity) || !same_file(opened, image.identity))
    return Check::kChanged;
  if (image.unsure_end != 0) return Check::kSame;  // only the identity can tell then
  bool same = false;
  if ((error = read_back(image, same))) return Check::kFailed;
  return same ? Check::kSame : Check::kChanged;
}

// Takes the file now at the path as the one read: its identity, its lock
// and its bytes. The next save then writes over it.
Rebase rebase(DriverImage& image, int& error) {
  FileIdentity at_path, opened;
  error = file_path_identity(image.file, at_path);
  if (error == 0) error = file_identity(image.file, opened);
  if (error == 0 && !same_file(at_path, opened)) {
    (void)file_close(image.file);  // the file that was replaced: never written again
    error = file_reopen(image.file);
    if (error == 0) error = file_identity(image.file, opened);
  }
  if (error != 0) return Rebase::kFailed;
  // Another file now: the session's lock moves to it.
  if (!same_file(opened, image.identity) && file_lock(image.file) == LockResult::kBusy)
    return Rebase::kBusy;

  FileLength length = 0;
  if ((error = file_length(image.file, length))) return Rebase::kFailed;
  bool held = length <= kMaxHeld;
  // The new copy is read before the old one goes, which a failure keeps.
  CopyBuffer copy;
  if (held) {
    std::size_t got = 0;
    if (!file_copy_buffer(static_cast<std::size_t>(length), copy)) {
      error = ENOMEM;
      return Rebase::kFailed;
    }
    error = file_rewind(image.file);
    if (error == 0) error = file_read(image.file, copy.bytes, static_cast<std::size_t>(length), got);
    if (error == 0 && got != length) error = EIO;
    if (error != 0) {
      file_free_copy_buffer(copy);
      file_use_copy_buffer(image.read_copy);
      return Rebase::kFailed;
    }
  }
  file_free_copy_buffer(image.read_copy);
  image.read_copy = copy;
  image.read_held = held;
  image.read_size = length > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(length);
  image.identity = opened;
  image.unsure_end = 0;
  return Rebase::kDone;
}

// After a failed write: the bytes as read back over the range this session
// may have changed, the length as read, synced, then read back to be sure.
Undo undo_writes(DriverImage& image, int& error) {
  error = 0;
  if (image.unsure_end == 0) {
    bool same = false;
    error = read_back(image, same);
    if (error == 0 && same) return Undo::kUntouched;
    // Changed by whom, or how far, is unknown: the whole file is unsure.
    image.unsure_end = larger(image.size, image.read_size);
    if (error != 0) return Undo::kNotRestored;
  }
  if (!image.read_held) {
    error = EFBIG;  // too large to have been held
    return Undo::kNotRestored;
  }
  FileLength length = 0;
  bool same = false;
  error = file_rewind(image.file);
  if (error == 0) {
    std::size_t put = 0;
    std::size_t n = image.unsure_end < image.read_size ? image.unsure_end : image.read_size;
    error = file_write(image.file, image.read_copy.bytes, n, put);
  }
  if (error == 0) error = file_length(image.file, length);
  if (error == 0 && length != image.read_size) error = file_set_length(image.file, image.read_size);
  if (error == 0) error = file_sync(image.file);
  if (error == 0) error = read_back(image, same);
  if (error != 0 || !same) return Undo::kNotRestored;
  image.unsure_end = 0;
  return Undo::kRestored;
}

// The save proper; r records what happened, the result among it.
SaveResult save(DriverImage& image, SaveReport& r) {
  if (!file_is_open(image.file) && (r.error = file_reopen(image.file)))
    return SaveResult::kReopenFailed;

  switch (check_file(image, r.error)) {
    case Check::kSame:
      break;
    case Check::kGone:
      return SaveResult::kGone;
    case Check::kChanged:
      r.rebase = rebase(image, r.rebase_error);
      return SaveResult::kChanged;
    case Check::kFailed:
      if (image.unsure_end == 0) r.undo = Undo::kUntouched;
      r.close_error = file_close(image.file);
      return SaveResult::kWriteFailed;
  }

  // A failed fsync may have dropped the dirty pages, so every try writes
  // the whole image again; exactly the image, at exactly its size.
  bool resize = image.unsure_end != 0 || image.read_size != image.size;
  // Writing back the very bytes read changes nothing that could be lost.
  bool changes = resize || !image.read_held ||
                 !same_bytes(image.bytes, image.read_copy.bytes, image.size);
  std::size_t put = 0;
  int error = file_rewind(image.file);
  if (error == 0) error = file_write(image.file, image.bytes, image.size, put);
  if (changes) image.unsure_end = larger(image.unsure_end, static_cast<std::uint32_t>(put));
  if (error == 0 && resize) {
    image.unsure_end = larger(image.unsure_end, image.read_size);  // a cut takes bytes away
    error = file_set_length(image.file, image.size);
  }
  if (error == 0) error = file_sync(image.file);
  if (error != 0) {
    r.error = error;
    r.undo = undo_writes(image, r.undo_error);
    r.close_error = file_close(image.file);
    if (r.close_error != 0 && changes) {  // what the undo wrote is not sure either
      image.unsure_end = larger(image.size, image.read_size);
      r.undo = Undo::kNotRestored;
      r.undo_error = 0;
    }
    return SaveResult::kWriteFailed;
  }
  if (changes) image.unsure_end = larger(image.size, image.read_size);
  if ((r.error = file_close(image.file))) return SaveResult::kCloseFailed;
  return SaveResult::kSaved;
}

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

}  // namespace

SaveResult save_driver_image(DriverImage& image) {
  SaveReport report;
  report.result = save(image, report);
  report_save(report);
  return report.result;
}

bool driver_file_as_read(const DriverImage& image) { return image.unsure_end == 0; }
