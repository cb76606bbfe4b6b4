// An in-memory driver file for unit tests and fuzzing, in place of the
// platform's file calls (driver_file.h): "the file" is a byte vector, every
// call is logged, any call can be made to fail, and another program can
// change, replace or remove the file at the path between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// kOpen counts every open of the driver file: the load's first, a save's
// reopens after it.
enum class FileCall {
  kOpen, kLock, kIdentity, kPathIdentity, kLength, kRead, kRewind, kWrite, kSetLength,
  kSync, kClose,
};

// One call as it went: where the position stood before it, how many bytes it
// moved (read and write) and whether it succeeded.
struct FileEvent {
  FileCall call;
  bool ok;
  std::size_t position;
  std::size_t count;
};

// Makes the nth call (1 = the first after the reset) of call fail with
// error. A failing read or write still moves `partial` bytes first (at most
// what was asked); a failing close still closes the file; a failing lock
// finds the file locked by another session.
struct FileFault {
  FileCall call;
  unsigned nth;
  int error;
  std::size_t partial = 0;
};

// Starts over with these contents at the path, the file closed, no faults,
// an empty log.
void memory_file_reset(const std::uint8_t* data, std::size_t n);
void memory_file_add_fault(const FileFault& fault);
// Runs action just before the nth call of call, as another program would.
void memory_file_before(FileCall call, unsigned nth, void (*action)());

// What another program does: write the file at the path in place (same
// file), put a new file there (as a rename over it does), remove it.
void memory_file_change(const std::vector<std::uint8_t>& contents);
void memory_file_replace(const std::vector<std::uint8_t>& contents);
void memory_file_remove();
// Whether locks work on this file system (they do after a reset).
void memory_file_set_locks(bool available);
// Whether the file at the path may be opened for writing (it may after a
// reset); a read-only one opens for reading only.
void memory_file_set_writable(bool can);

// The file now at the path (empty when there is none).
const std::vector<std::uint8_t>& memory_file_contents();
const std::vector<FileEvent>& memory_file_log();
// How many times call was made since the reset.
unsigned memory_file_calls(FileCall call);

// A file that an open for reading only finds at path (a table file), until
// replaced.
void memory_file_put_whole(const char* path, const std::vector<std::uint8_t>& bytes);
