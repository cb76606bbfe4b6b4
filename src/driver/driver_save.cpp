// Saving the image: the check that the file is still the one read, the
// write, and putting the file back as it was when a write fails part-way.
// What happened is recorded in a SaveReport, for the caller to tell.
#include <cerrno>

#include "driver/driver_save.h"

namespace {

constexpr std::uint32_t kMaxHeld = 0xFFFF;

// Read back in pieces: the file is compared, never held a second time.
std::uint8_t piece[kReadBackPiece];

std::uint32_t larger(std::uint32_t a, std::uint32_t b) { return a > b ? a : b; }

// Byte by byte: on DOS the image and the copy lie outside the program's memory.
template <typename A, typename B>
bool same_bytes(const A* a, const B* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// A file too large to hold a copy of: its length and checksum, read in
// pieces from its first byte.
int sum_file(DriverSession& session, std::uint32_t& length, std::uint32_t& sum) {
  length = 0;
  sum = 0xFFFFFFFFu;
  if (int error = file_rewind(session.file)) return error;
  for (;;) {
    std::size_t got = 0;
    if (int error = file_read(session.file, piece, sizeof piece, got)) return error;
    sum = checksum_add(sum, piece, got);
    length += static_cast<std::uint32_t>(got);
    if (got < sizeof piece) return 0;  // the end of the file
  }
}

// Whether the open file holds exactly the bytes as read, length included.
int read_back(DriverSession& session, bool& same) {
  same = false;
  if (!session.read_copy_whole) {
    std::uint32_t length = 0, sum = 0;
    if (int error = sum_file(session, length, sum)) return error;
    same = length == session.read_size && sum == session.read_sum;
    return 0;
  }
  if (int error = file_rewind(session.file)) return error;
  std::uint32_t at = 0;
  for (;;) {
    std::size_t got = 0;
    if (int error = file_read(session.file, piece, sizeof piece, got)) return error;
    if (got == 0) break;
    if (at + got > session.read_size ||
        !same_bytes(piece, session.read_copy.bytes + at, got))
      return 0;
    at += static_cast<std::uint32_t>(got);
    if (got < sizeof piece) break;  // the end of the file
  }
  same = at == session.read_size;
  return 0;
}

enum class Check { kSame, kChanged, kGone, kFailed };

// Whether the file at the path is still the one read and, unless a failed
// save of this session left it unsure, still holds what was read.
Check check_file(DriverSession& session, int& error) {
  FileIdentity at_path, opened;
  if ((error = file_path_identity(session.file, at_path))) return Check::kGone;
  if ((error = file_identity(session.file, opened))) return Check::kFailed;
  if (!same_file(at_path, session.identity) || !same_file(opened, session.identity))
    return Check::kChanged;
  if (session.maybe_written_end != 0) return Check::kSame;  // only the identity can tell then
  bool same = false;
  if ((error = read_back(session, same))) return Check::kFailed;
  return same ? Check::kSame : Check::kChanged;
}

// Takes the file now at the path as the one read: its identity, its lock
// and its bytes. The next save then writes over it.
Reread reread(DriverSession& session, int& error) {
  FileIdentity at_path, opened;
  error = file_path_identity(session.file, at_path);
  if (error == 0) error = file_identity(session.file, opened);
  if (error == 0 && !same_file(at_path, opened)) {
    (void)file_close(session.file);  // the file that was replaced: never written again
    error = file_reopen(session.file);
    if (error == 0) error = file_identity(session.file, opened);
  }
  if (error != 0) return Reread::kFailed;
  // Another file now: the session's lock moves to it.
  if (!same_file(opened, session.identity) && file_lock(session.file) == LockResult::kBusy)
    return Reread::kBusy;

  FileLength length = 0;
  if ((error = file_length(session.file, length))) return Reread::kFailed;
  bool held = length <= kMaxHeld;
  // The new copy is read before the old one goes, which a failure keeps.
  CopyBuffer copy;
  std::uint32_t sum = 0, size = 0;
  if (!held && (error = sum_file(session, size, sum))) return Reread::kFailed;
  if (held) {
    size = static_cast<std::uint32_t>(length);
    std::size_t got = 0;
    if (!file_copy_buffer(static_cast<std::size_t>(length), copy)) {
      error = ENOMEM;
      return Reread::kFailed;
    }
    error = file_rewind(session.file);
    if (error == 0)
      error = file_read(session.file, copy.bytes, static_cast<std::size_t>(length), got);
    if (error == 0 && got != length) error = EIO;
    if (error != 0) {
      file_free_copy_buffer(copy);
      file_use_copy_buffer(session.read_copy);
      return Reread::kFailed;
    }
  }
  file_free_copy_buffer(session.read_copy);
  session.read_copy = copy;
  session.read_copy_whole = held;
  session.read_size = size;
  session.read_sum = sum;
  session.identity = opened;
  session.maybe_written_end = 0;
  return Reread::kDone;
}

// After a failed write: the bytes as read back over the range this session
// may have changed, the length as read, synced, then read back to be sure.
Undo undo_writes(DriverSession& session, int& error) {
  error = 0;
  if (session.maybe_written_end == 0) {
    bool same = false;
    error = read_back(session, same);
    if (error == 0 && same) return Undo::kUntouched;
    // Changed by whom, or how far, is unknown: the whole file is unsure.
    session.maybe_written_end = larger(session.image.size, session.read_size);
    if (error != 0) return Undo::kNotRestored;
  }
  if (!session.read_copy_whole) {
    error = EFBIG;  // too large to have been held
    return Undo::kNotRestored;
  }
  FileLength length = 0;
  bool same = false;
  error = file_rewind(session.file);
  if (error == 0) {
    std::size_t put = 0;
    std::size_t n =
        session.maybe_written_end < session.read_size ? session.maybe_written_end : session.read_size;
    error = file_write(session.file, session.read_copy.bytes, n, put);
  }
  if (error == 0) error = file_length(session.file, length);
  if (error == 0 && length != session.read_size)
    error = file_set_length(session.file, session.read_size);
  if (error == 0) error = file_sync(session.file);
  if (error == 0) error = read_back(session, same);
  if (error != 0 || !same) return Undo::kNotRestored;
  session.maybe_written_end = 0;
  return Undo::kRestored;
}

// The save proper; r records what happened, the result among it.
SaveResult save(DriverSession& session, SaveReport& r) {
  if (!file_is_open(session.file) && (r.error = file_reopen(session.file))) {
    r.kind = file_opened_kind(session.file);
    return SaveResult::kReopenFailed;
  }

  switch (check_file(session, r.error)) {
    case Check::kSame:
      break;
    case Check::kGone:
      r.kind = file_opened_kind(session.file);
      return SaveResult::kGone;
    case Check::kChanged:
      r.reread = reread(session, r.reread_error);
      if (r.reread == Reread::kFailed) r.kind = file_opened_kind(session.file);
      return SaveResult::kChanged;
    case Check::kFailed:
      r.step = SaveStep::kReadBack;
      if (session.maybe_written_end == 0) r.undo = Undo::kUntouched;
      r.close_error = file_close(session.file);
      return SaveResult::kWriteFailed;
  }

  // A failed fsync may have dropped the dirty pages, so every try writes
  // the whole image again; exactly the image, at exactly its size.
  bool resize = session.maybe_written_end != 0 || session.read_size != session.image.size;
  // Writing back the very bytes read changes nothing that could be lost.
  bool changes = resize || !session.read_copy_whole ||
                 !same_bytes(session.image.bytes, session.read_copy.bytes, session.image.size);
  std::size_t put = 0;
  SaveStep step = SaveStep::kWrite;
  int error = file_rewind(session.file);
  if (error == 0) error = file_write(session.file, session.image.bytes, session.image.size, put);
  if (changes) session.maybe_written_end = larger(session.maybe_written_end, static_cast<std::uint32_t>(put));
  if (error == 0 && resize) {
    // A cut takes bytes away.
    session.maybe_written_end = larger(session.maybe_written_end, session.read_size);
    step = SaveStep::kSetLength;
    error = file_set_length(session.file, session.image.size);
  }
  if (error == 0) {
    step = SaveStep::kSync;
    error = file_sync(session.file);
  }
  if (error != 0) {
    r.step = step;
    r.error = error;
    r.undo = undo_writes(session, r.undo_error);
    r.close_error = file_close(session.file);
    if (r.close_error != 0 && changes) {  // what the undo wrote is not sure either
      session.maybe_written_end = larger(session.image.size, session.read_size);
      r.undo = Undo::kNotRestored;
      r.undo_error = 0;
    }
    return SaveResult::kWriteFailed;
  }
  if (changes) session.maybe_written_end = larger(session.image.size, session.read_size);
  if ((r.error = file_close(session.file))) return SaveResult::kCloseFailed;
  return SaveResult::kSaved;
}

}  // namespace

// A bit at a time: no table in the DOS build's data.
std::uint32_t checksum_add(std::uint32_t sum, const std::uint8_t* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    sum ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) sum = (sum >> 1) ^ (0xEDB88320u & (0u - (sum & 1u)));
  }
  return sum;
}

SaveReport save_driver(DriverSession& session) {
  SaveReport report;
  report.result = save(session, report);
  return report;
}
