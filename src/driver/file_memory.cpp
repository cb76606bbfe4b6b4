#include "driver/file_memory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "driver/driver_file.h"

namespace {

constexpr int kMemoryFd = 3;  // any descriptor-like number: open is fd >= 0

std::vector<std::uint8_t> contents;
std::size_t position = 0;
std::vector<FileFault> faults;
std::vector<FileEvent> events;
unsigned counts[static_cast<int>(FileCall::kClose) + 1];

// Other files, opened for reading only (file_open_read), apart from the
// driver file: not logged, never failing.
constexpr int kWholeFd = 4;
std::map<std::string, std::vector<std::uint8_t>> whole_files;
std::size_t whole_position = 0;

std::size_t read_whole(const DriverFile& file, std::uint8_t* data, std::size_t n) {
  errno = 0;
  const std::vector<std::uint8_t>& bytes = whole_files[file.opened_path];
  std::size_t count = std::min(n, bytes.size() - std::min(whole_position, bytes.size()));
  if (count > 0) std::memcpy(data, bytes.data() + whole_position, count);
  whole_position += count;
  return count;
}

const FileFault kClosed{FileCall::kOpen, 0, EBADF, 0};

// Counts the call; true when it is to fail, with the fault that says how. A
// call on a closed file fails as it would on a closed descriptor.
bool begin(FileCall call, const FileFault*& fault, const DriverFile* must_be_open = nullptr) {
  errno = 0;
  unsigned nth = ++counts[static_cast<int>(call)];
  fault = nullptr;
  for (const FileFault& f : faults)
    if (f.call == call && f.nth == nth) fault = &f;
  if (must_be_open && must_be_open->fd < 0) fault = &kClosed;
  return fault != nullptr;
}

bool finish(FileCall call, bool ok, std::size_t at, std::size_t count, int error) {
  events.push_back({call, ok, at, count});
  if (!ok) errno = error;
  return ok;
}

bool simple(FileCall call, const DriverFile* must_be_open = nullptr) {
  const FileFault* fault;
  bool fails = begin(call, fault, must_be_open);
  return finish(call, !fails, position, 0, fails ? fault->error : 0);
}

}  // namespace

void memory_file_reset(const std::uint8_t* data, std::size_t n) {
  contents.assign(data, data + n);
  position = 0;
  faults.clear();
  events.clear();
  std::fill(std::begin(counts), std::end(counts), 0u);
}

void memory_file_add_fault(const FileFault& fault) { faults.push_back(fault); }
const std::vector<std::uint8_t>& memory_file_contents() { return contents; }
const std::vector<FileEvent>& memory_file_log() { return events; }
unsigned memory_file_calls(FileCall call) { return counts[static_cast<int>(call)]; }

bool file_open(DriverFile& file, const char* typed_path, const char*) {
  if (!simple(FileCall::kOpen)) return false;
  file.fd = kMemoryFd;
  keep_opened_path(file, typed_path);
  position = 0;
  return true;
}

bool file_reopen(DriverFile& file) {
  if (file.fd >= 0) {
    errno = 0;
    return true;
  }
  if (!simple(FileCall::kReopen)) return false;
  file.fd = kMemoryFd;
  position = 0;
  return true;
}

bool file_is_open(const DriverFile& file) { return file.fd >= 0; }

bool file_length(const DriverFile& file, std::uint64_t& length) {
  if (!simple(FileCall::kLength, &file)) return false;
  length = contents.size();
  return true;
}

std::size_t file_read(DriverFile& file, std::uint8_t* data, std::size_t n) {
  if (file.fd == kWholeFd) return read_whole(file, data, n);
  const FileFault* fault;
  bool fails = begin(FileCall::kRead, fault, &file);
  std::size_t at = position;
  std::size_t count = std::min(n, contents.size() - std::min(position, contents.size()));
  if (fails) count = std::min(count, fault->partial);
  if (count > 0) std::memcpy(data, contents.data() + at, count);
  position += count;
  finish(FileCall::kRead, !fails, at, count, fails ? fault->error : 0);
  return count;
}

bool file_rewind(DriverFile& file) {
  if (!simple(FileCall::kRewind, &file)) return false;
  position = 0;
  return true;
}

std::size_t file_write(DriverFile& file, const std::uint8_t* data, std::size_t n) {
  const FileFault* fault;
  bool fails = begin(FileCall::kWrite, fault, &file);
  std::size_t at = position;
  std::size_t count = fails ? std::min(n, fault->partial) : n;
  // A write past the end grows the file, as a real one would.
  if (at + count > contents.size()) contents.resize(at + count);
  if (count > 0) std::memcpy(contents.data() + at, data, count);
  position += count;
  finish(FileCall::kWrite, !fails, at, count, fails ? fault->error : 0);
  return count;
}

bool file_sync(DriverFile& file) { return simple(FileCall::kSync, &file); }

bool file_close(DriverFile& file) {
  if (file.fd == kWholeFd) {
    file.fd = -1;
    return true;
  }
  const FileFault* fault;
  bool fails = begin(FileCall::kClose, fault, &file);
  file.fd = -1;
  return finish(FileCall::kClose, !fails, position, 0, fails ? fault->error : 0);
}

void memory_file_put_whole(const char* path, const std::vector<std::uint8_t>& bytes) {
  whole_files[path] = bytes;
}

bool file_open_read(DriverFile& file, const char* path) {
  errno = 0;
  if (whole_files.find(path) == whole_files.end()) {
    errno = ENOENT;
    return false;
  }
  file.fd = kWholeFd;
  keep_opened_path(file, path);
  whole_position = 0;
  return true;
}
