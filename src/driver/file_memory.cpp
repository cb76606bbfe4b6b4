#include "driver/file_memory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "driver/driver_file.h"

namespace {

constexpr int kMemoryFd = 3;  // any descriptor-like number: open is fd >= 0
constexpr int kCalls = static_cast<int>(FileCall::kClose) + 1;

// Every file that was ever at the path; its index is its identity. The open
// file keeps its own even after another takes its place at the path.
std::vector<std::vector<std::uint8_t>> files;
int at_path = -1;    // -1: nothing there
int open_file = -1;  // what file.fd stands for
bool locks = true;
std::size_t position = 0;
std::vector<FileFault> faults;
struct Action {
  FileCall call;
  unsigned nth;
  void (*run)();
};
std::vector<Action> actions;
std::vector<FileEvent> events;
unsigned counts[kCalls];
const std::vector<std::uint8_t> kNothing;

std::vector<std::uint8_t>& opened() { return files[static_cast<std::size_t>(open_file)]; }

// Other files, opened for reading only (file_open_read), apart from the
// driver file: not logged, never failing.
constexpr int kWholeFd = 9;
std::map<std::string, std::vector<std::uint8_t>> whole_files;
std::size_t whole_position = 0;

int read_whole(const DriverFile& file, std::uint8_t* data, std::size_t n, std::size_t& got) {
  const std::vector<std::uint8_t>& bytes = whole_files[file.opened_path];
  got = std::min(n, bytes.size() - std::min(whole_position, bytes.size()));
  if (got > 0) std::memcpy(data, bytes.data() + whole_position, got);
  whole_position += got;
  return 0;
}

// Counts the call and runs what another program does before it; the fault
// that makes it fail, if any. A call on a closed file fails as it would on
// a closed descriptor.
const FileFault* begin(FileCall call, const DriverFile* must_be_open = nullptr) {
  unsigned nth = ++counts[static_cast<int>(call)];
  for (const Action& a : actions)
    if (a.call == call && a.nth == nth) a.run();
  static const FileFault kClosed{FileCall::kOpen, 0, EBADF, 0};
  if (must_be_open && must_be_open->fd < 0) return &kClosed;
  for (const FileFault& f : faults)
    if (f.call == call && f.nth == nth) return &f;
  return nullptr;
}

int finish(FileCall call, const FileFault* fault, std::size_t at, std::size_t count) {
  events.push_back({call, fault == nullptr, at, count});
  return fault ? fault->error : 0;
}

int simple(FileCall call, const DriverFile* must_be_open = nullptr) {
  return finish(call, begin(call, must_be_open), position, 0);
}

int open_at_path(FileCall call, DriverFile& file) {
  const FileFault* fault = begin(call);
  if (!fault && at_path < 0) {
    static const FileFault kMissing{FileCall::kOpen, 0, ENOENT, 0};
    fault = &kMissing;
  }
  if (!fault) {
    file.fd = kMemoryFd;
    open_file = at_path;
    position = 0;
  }
  return finish(call, fault, 0, 0);
}

}  // namespace

void memory_file_reset(const std::uint8_t* data, std::size_t n) {
  files.assign(1, std::vector<std::uint8_t>(data, data + n));
  at_path = 0;
  open_file = -1;
  locks = true;
  position = 0;
  faults.clear();
  actions.clear();
  events.clear();
  std::fill(std::begin(counts), std::end(counts), 0u);
}

void memory_file_add_fault(const FileFault& fault) { faults.push_back(fault); }
void memory_file_before(FileCall call, unsigned nth, void (*action)()) {
  actions.push_back({call, nth, action});
}

void memory_file_change(const std::vector<std::uint8_t>& contents) {
  if (at_path >= 0) files[static_cast<std::size_t>(at_path)] = contents;
}

void memory_file_replace(const std::vector<std::uint8_t>& contents) {
  files.push_back(contents);
  at_path = static_cast<int>(files.size()) - 1;
}

void memory_file_remove() { at_path = -1; }
void memory_file_set_locks(bool available) { locks = available; }

const std::vector<std::uint8_t>& memory_file_contents() {
  return at_path < 0 ? kNothing : files[static_cast<std::size_t>(at_path)];
}
const std::vector<FileEvent>& memory_file_log() { return events; }
unsigned memory_file_calls(FileCall call) { return counts[static_cast<int>(call)]; }

int file_open(DriverFile& file, const char* typed_path, const char*) {
  keep_opened_path(file, typed_path);
  return open_at_path(FileCall::kOpen, file);
}

int file_reopen(DriverFile& file) {
  if (file.fd >= 0) return 0;
  return open_at_path(FileCall::kReopen, file);
}

bool file_is_open(const DriverFile& file) { return file.fd >= 0; }

LockResult file_lock(DriverFile& file) {
  const FileFault* fault = begin(FileCall::kLock, &file);
  finish(FileCall::kLock, fault, position, 0);
  if (fault) return LockResult::kBusy;
  if (!locks) return LockResult::kNoLocks;
  file.lock_fd = kMemoryFd + 1;
  return LockResult::kLocked;
}

int file_identity(const DriverFile& file, FileIdentity& identity) {
  int error = simple(FileCall::kIdentity, &file);
  if (error == 0) identity = {true, 1, static_cast<std::uint64_t>(open_file)};
  return error;
}

int file_path_identity(const DriverFile&, FileIdentity& identity) {
  const FileFault* fault = begin(FileCall::kPathIdentity);
  static const FileFault kMissing{FileCall::kPathIdentity, 0, ENOENT, 0};
  if (!fault && at_path < 0) fault = &kMissing;
  if (!fault) identity = {true, 1, static_cast<std::uint64_t>(at_path)};
  return finish(FileCall::kPathIdentity, fault, position, 0);
}

int file_length(const DriverFile& file, FileLength& length) {
  int error = simple(FileCall::kLength, &file);
  if (error == 0) length = opened().size();
  return error;
}

int file_read(DriverFile& file, std::uint8_t* data, std::size_t n, std::size_t& got) {
  if (file.fd == kWholeFd) return read_whole(file, data, n, got);
  const FileFault* fault = begin(FileCall::kRead, &file);
  std::size_t at = position;
  got = 0;
  if (file.fd >= 0) {
    const std::vector<std::uint8_t>& bytes = opened();
    got = std::min(n, bytes.size() - std::min(position, bytes.size()));
    if (fault) got = std::min(got, fault->partial);
    if (got > 0) std::memcpy(data, bytes.data() + at, got);
    position += got;
  }
  return finish(FileCall::kRead, fault, at, got);
}

int file_rewind(DriverFile& file) {
  int error = simple(FileCall::kRewind, &file);
  if (error == 0) position = 0;
  return error;
}

int file_write(DriverFile& file, const std::uint8_t* data, std::size_t n, std::size_t& put) {
  const FileFault* fault = begin(FileCall::kWrite, &file);
  std::size_t at = position;
  put = 0;
  if (file.fd >= 0) {
    std::vector<std::uint8_t>& bytes = opened();
    put = fault ? std::min(n, fault->partial) : n;
    // A write past the end grows the file, as a real one would.
    if (at + put > bytes.size()) bytes.resize(at + put);
    if (put > 0) std::memcpy(bytes.data() + at, data, put);
    position += put;
  }
  return finish(FileCall::kWrite, fault, at, put);
}

int file_set_length(DriverFile& file, FileLength length) {
  int error = simple(FileCall::kSetLength, &file);
  if (error == 0) opened().resize(static_cast<std::size_t>(length));
  return error;
}

int file_sync(DriverFile& file) { return simple(FileCall::kSync, &file); }

int file_close(DriverFile& file) {
  if (file.fd == kWholeFd) {
    file.fd = -1;
    return 0;
  }
  const FileFault* fault = begin(FileCall::kClose, &file);
  file.fd = -1;
  return finish(FileCall::kClose, fault, position, 0);
}

void file_release(DriverFile& file) {
  file.fd = -1;
  file.lock_fd = -1;
}

void memory_file_put_whole(const char* path, const std::vector<std::uint8_t>& bytes) {
  whole_files[path] = bytes;
}

int file_open_read(DriverFile& file, const char* path) {
  if (whole_files.find(path) == whole_files.end()) return ENOENT;
  file.fd = kWholeFd;
  keep_opened_path(file, path);
  whole_position = 0;
  return 0;
}
