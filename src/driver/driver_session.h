// The driver file from load to exit: the image, the open file and its lock,
// and what the file held when last read, so that a save can tell whether
// another program changed it and put it back after a failed write. Load and
// save return what happened; the caller tells the user.
#pragma once

#include <cstdint>

#include "driver/driver_image.h"
#include "files/file_io.h"

struct DriverSession {
  DriverImage image;
  DriverFile file;
  // The file as kaltomod last read it.
  FileIdentity identity;
  CopyBuffer read_copy;
  std::uint32_t read_size = 0;
  bool read_copy_whole = false;  // read_copy holds all read_size bytes
  std::uint32_t read_sum = 0;    // else the bytes' checksum (checksum_add)
  // Bytes before this, and the length, may differ from what was read: a
  // failed save's writes not undone. 0: the file holds exactly what was read.
  std::uint32_t maybe_written_end = 0;
};

enum class LoadResult {
  kLoaded,
  kCannotOpen,
  kCannotWrite,   // opened for writing, the file opens for reading only: error says why
  kLocked,        // another kaltomod session has the file
  kNoMemory,      // or the length could not be taken (error says which)
  kTooLarge,
  kShortRead,     // error is 0 when the file simply ended early
  kWrongVersion,
  kGraphicsOutside,
  kPrinterOutside,
};

struct LoadReport {
  LoadResult result = LoadResult::kLoaded;
  int error = 0;
  // After kCannotOpen: the full path is over the system's own limit (DOS),
  // and what the name is where it is there but no file.
  bool over_path_limit = false;
  NameKind kind;
  // After kNoMemory for the buffers: the free memory the run needs, in KiB,
  // where the platform can tell (file_memory_needed_kib).
  unsigned needs_kib = 0;
};

// Opens, locks, reads and checks the file: read-write with the exclusive
// lock for a session that may save, for reading only with a shared lock for
// one that never does. typed_path and shown_path as for file_open. Whatever
// the outcome, end_session gives everything up.
LoadReport load_driver(DriverSession& session, const char* typed_path, const char* shown_path,
                       OpenMode mode = OpenMode::kReadWrite);

// Whether the file holds exactly what was last read: nothing written, or a
// failed save undone.
bool driver_file_as_read(const DriverSession& session);

// Gives up the file, its lock and the buffers.
void end_session(DriverSession& session);
