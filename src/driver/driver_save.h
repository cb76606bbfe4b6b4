// Saving a loaded driver file: the whole image written over the file, and
// what happened when it could not be, so that the caller can tell the user
// what the file holds now.
#pragma once

#include "driver/driver_session.h"

enum class SaveResult {
  kSaved,         // written, flushed to disk and closed
  kChanged,       // another program changed the file since it was read: nothing written
  kGone,          // no file at the path any more: nothing written
  kWriteFailed,   // a write, sync or read failed (step says which); what was written is
                  // undone where it can be
  kCloseFailed,   // all written, but the close failed
  kReopenFailed,  // the file, closed by the last save, could not be opened again
};

// After a failed write: what the file holds now.
enum class Undo {
  kNone,         // no write was made
  kUntouched,    // the save wrote nothing: the file is as it was
  kRestored,     // what was written was put back
  kNotRestored,  // the file may hold part of the changes
};

// After kChanged: whether the file as it is now counts as read.
enum class Reread { kNone, kDone, kBusy, kFailed };

// After kWriteFailed: the call that failed.
enum class SaveStep {
  kReadBack,   // reading the file back, to see that it is as read
  kWrite,      // writing the image
  kSetLength,  // cutting the file to the image's size
  kSync,       // flushing it to disk
};

struct SaveReport {
  SaveResult result = SaveResult::kSaved;
  SaveStep step = SaveStep::kWrite;
  int error = 0;        // the failure's
  int close_error = 0;  // a close that failed after a failed write
  Undo undo = Undo::kNone;
  int undo_error = 0;
  Reread reread = Reread::kNone;
  int reread_error = 0;
  // After kGone, kReopenFailed or a failed Reread: what the name is now,
  // where it is there but no file.
  NameKind kind;
};

// The checksum that stands for the bytes of a file too long to hold a copy
// of: CRC-32 (IEEE 802.3), sum begun at 0xFFFFFFFF and not inverted at the
// end, added to piece by piece.
std::uint32_t checksum_add(std::uint32_t sum, const std::uint8_t* bytes, std::size_t n);

// Writes the whole image over the file from its first byte, after making
// sure that the file is still the one read and holds what was read. Every
// outcome leaves the session able to try again: after kChanged (and
// Reread::kDone) the file as it is now counts as read, so the next save
// writes over it.
SaveReport save_driver(DriverSession& session);
