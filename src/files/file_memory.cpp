#include "files/file_memory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "files/driver_file.h"
#include "files/output_memory.h"

namespace {

constexpr FileHandle kDriverHandle = 3;  // the driver file, while it is open
constexpr FileHandle kLockHandle = 4;
constexpr FileHandle kWholeHandle = 9;  // a file opened for reading only
constexpr int kCalls = static_cast<int>(FileCall::kClose) + 1;

// Every file that was ever at the path; its index is its identity. The open
// file keeps its own even after another takes its place at the path.
std::vector<std::vector<std::uint8_t>> files;
int at_path = -1;    // -1: nothing there
int open_file = -1;  // what kDriverHandle stands for; -1: closed
bool locks = true;
bool writable = true;     // whether the file at the path opens for writing
bool open_read_only = false;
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

// Other files, opened for reading only, apart from the driver file: not
// logged, never failing.
std::map<std::string, std::vector<std::uint8_t>> whole_files;
const std::vector<std::uint8_t>* whole_open = nullptr;
std::size_t whole_position = 0;

const FileFault kClosed{FileCall::kOpen, 0, EBADF, 0};
const FileFault kMissing{FileCall::kOpen, 0, ENOENT, 0};

// Counts the call and runs what another program does before it; the fault
// that makes it fail, if any. A call on a handle that is not the open
// driver file fails as it would on a closed descriptor.
const FileFault* begin(FileCall call, const FileHandle* must_be_open = nullptr) {
  unsigned nth = ++counts[static_cast<int>(call)];
  for (const Action& a : actions)
    if (a.call == call && a.nth == nth) a.run();
  if (must_be_open && (*must_be_open != kDriverHandle || open_file < 0)) return &kClosed;
  for (const FileFault& f : faults)
    if (f.call == call && f.nth == nth) return &f;
  return nullptr;
}

int finish(FileCall call, const FileFault* fault, std::size_t at, std::size_t count) {
  events.push_back({call, fault == nullptr, at, count});
  return fault ? fault->error : 0;
}

int simple(FileCall call, FileHandle handle) {
  return finish(call, begin(call, &handle), position, 0);
}

}  // namespace

void memory_file_reset(const std::uint8_t* data, std::size_t n) {
  files.assign(1, std::vector<std::uint8_t>(data, data + n));
  at_path = 0;
  open_file = -1;
  locks = true;
  writable = true;
  open_read_only = false;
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
void memory_file_set_writable(bool can) { writable = can; }

const std::vector<std::uint8_t>& memory_file_contents() {
  return at_path < 0 ? kNothing : files[static_cast<std::size_t>(at_path)];
}
const std::vector<FileEvent>& memory_file_log() { return events; }
unsigned memory_file_calls(FileCall call) { return counts[static_cast<int>(call)]; }

void memory_file_put_whole(const char* path, const std::vector<std::uint8_t>& bytes) {
  whole_files[path] = bytes;
}

const char* disk_driver_path(const char* typed_path, const char*, char (&)[kPathSize]) {
  return typed_path;
}

bool disk_other_case(const char*, int, char (&)[kPathSize]) { return false; }
bool disk_path_over_limit(const char*) { return false; }

// The driver file is whatever the path is opened under, read-write or read
// only.
int disk_open(const char* path, OpenMode mode, FileHandle& handle) {
  handle = kNoFile;
  if (mode == OpenMode::kWholeFile) {
    auto found = whole_files.find(path);
    if (found == whole_files.end()) return ENOENT;
    whole_open = &found->second;
    whole_position = 0;
    handle = kWholeHandle;
    return 0;
  }
  static const FileFault kReadOnlyFile{FileCall::kOpen, 0, EACCES, 0};
  const FileFault* fault = begin(FileCall::kOpen);
  if (!fault && at_path < 0) fault = &kMissing;
  if (!fault && mode == OpenMode::kReadWrite && !writable) fault = &kReadOnlyFile;
  if (!fault) {
    handle = kDriverHandle;
    open_file = at_path;
    open_read_only = mode == OpenMode::kReadOnly;
    position = 0;
  }
  return finish(FileCall::kOpen, fault, 0, 0);
}

bool disk_is_regular(FileHandle) { return true; }
bool disk_is_device(FileHandle) { return false; }

int disk_read(FileHandle handle, std::uint8_t* data, std::size_t n, std::size_t& got) {
  got = 0;
  if (handle == kWholeHandle) {
    got = std::min(n, whole_open->size() - std::min(whole_position, whole_open->size()));
    if (got > 0) std::memcpy(data, whole_open->data() + whole_position, got);
    whole_position += got;
    return 0;
  }
  const FileFault* fault = begin(FileCall::kRead, &handle);
  std::size_t at = position;
  if (fault != &kClosed) {
    const std::vector<std::uint8_t>& bytes = opened();
    got = std::min(n, bytes.size() - std::min(position, bytes.size()));
    if (fault) got = std::min(got, fault->partial);
    if (got > 0) std::memcpy(data, bytes.data() + at, got);
    position += got;
  }
  return finish(FileCall::kRead, fault, at, got);
}

int disk_write(FileHandle handle, const std::uint8_t* data, std::size_t n, std::size_t& put) {
  const FileFault* fault = begin(FileCall::kWrite, &handle);
  if (!fault && open_read_only) fault = &kClosed;  // as a descriptor opened for reading fails
  std::size_t at = position;
  put = 0;
  if (fault != &kClosed) {
    std::vector<std::uint8_t>& bytes = opened();
    put = fault ? std::min(n, fault->partial) : n;
    // A write past the end grows the file, as a real one would.
    if (at + put > bytes.size()) bytes.resize(at + put);
    if (put > 0) std::memcpy(bytes.data() + at, data, put);
    position += put;
  }
  return finish(FileCall::kWrite, fault, at, put);
}

int disk_rewind(FileHandle handle) {
  int error = simple(FileCall::kRewind, handle);
  if (error == 0) position = 0;
  return error;
}

int disk_length(FileHandle handle, FileLength& length) {
  int error = simple(FileCall::kLength, handle);
  if (error == 0) length = opened().size();
  return error;
}

int disk_set_length(FileHandle handle, FileLength length) {
  int error = simple(FileCall::kSetLength, handle);
  if (error == 0) opened().resize(static_cast<std::size_t>(length));
  return error;
}

int disk_sync(FileHandle handle) {
  if (memory_output_owns(handle)) return memory_output_sync(handle);
  return simple(FileCall::kSync, handle);
}

// A failing close still closes the file.
int disk_close(FileHandle handle) {
  if (handle == kWholeHandle) {
    whole_open = nullptr;
    return 0;
  }
  if (handle == kLockHandle) return 0;
  if (memory_output_owns(handle)) return memory_output_close(handle);
  const FileFault* fault = begin(FileCall::kClose, &handle);
  open_file = -1;
  return finish(FileCall::kClose, fault, position, 0);
}

int disk_identity(FileHandle handle, FileIdentity& identity) {
  int error = simple(FileCall::kIdentity, handle);
  if (error == 0) identity = {true, 1, static_cast<std::uint64_t>(open_file)};
  return error;
}

int disk_path_identity(const char*, FileIdentity& identity) {
  const FileFault* fault = begin(FileCall::kPathIdentity);
  static const FileFault kGone{FileCall::kPathIdentity, 0, ENOENT, 0};
  if (!fault && at_path < 0) fault = &kGone;
  if (!fault) identity = {true, 1, static_cast<std::uint64_t>(at_path)};
  return finish(FileCall::kPathIdentity, fault, position, 0);
}

// A failing lock finds the file locked by another session.
LockResult disk_lock(FileHandle handle, OpenMode, FileHandle& lock) {
  const FileFault* fault = begin(FileCall::kLock, &handle);
  finish(FileCall::kLock, fault, position, 0);
  if (fault) return LockResult::kBusy;
  if (!locks) return LockResult::kNoLocks;
  lock = kLockHandle;
  return LockResult::kLocked;
}
