// An in-memory driver file for unit tests and fuzzing, in place of the
// platform's file services: "the file" is a byte vector, every call is
// logged, and any call can be made to fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class FileCall { kOpen, kReopen, kLength, kRead, kRewind, kWrite, kSync, kClose };

// One call as it went: where the position stood before it, how many bytes it
// moved (read and write) and whether it succeeded.
struct FileEvent {
  FileCall call;
  bool ok;
  std::size_t position;
  std::size_t count;
};

// Makes the nth call (1 = the first after the reset) of call fail with errno
// error. A failing read or write still moves `partial` bytes first (at most
// what was asked); a failing close still closes the file.
struct FileFault {
  FileCall call;
  unsigned nth;
  int error;
  std::size_t partial = 0;
};

// Starts over with these contents, the file closed, no faults, an empty log.
void memory_file_reset(const std::uint8_t* data, std::size_t n);
void memory_file_add_fault(const FileFault& fault);

const std::vector<std::uint8_t>& memory_file_contents();
const std::vector<FileEvent>& memory_file_log();
// How many times call was made since the reset.
unsigned memory_file_calls(FileCall call);

// A file that file_open_read finds at path (a table file), until replaced.
void memory_file_put_whole(const char* path, const std::vector<std::uint8_t>& bytes);
