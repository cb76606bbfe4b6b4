#include "files/output_file_memory.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr unsigned kCalls = 9;
OutputTarget file;
unsigned calls[kCalls];
int failures[kCalls];

// Handles that no file_memory call takes for the driver file; FILE itself
// is file_memory's file.
constexpr FileHandle kNewHandle = 51;
constexpr FileHandle kDeviceHandle = 52;
constexpr FileHandle kSavedHandle = 53;

int made(OutputCall call) {
  unsigned i = static_cast<unsigned>(call);
  ++calls[i];
  return failures[i];
}

}  // namespace

void output_memory_reset(const OutputTarget& target) {
  file = target;
  std::memset(calls, 0, sizeof calls);
  std::memset(failures, 0, sizeof failures);
}

void output_memory_fail(OutputCall call, int error) { failures[static_cast<unsigned>(call)] = error; }

unsigned output_memory_calls(OutputCall call) { return calls[static_cast<unsigned>(call)]; }

int output_examine(const char*, OutputTarget& target) {
  target = file;
  return made(OutputCall::kExamine);
}

int output_open_file(const char* path, bool, FileHandle& handle) {
  if (int error = made(OutputCall::kOpenFile)) return error;
  return disk_open(path, OpenMode::kReadWrite, handle);
}

int output_create_beside(const char* path, FileHandle& handle, char (&temp)[kPathSize]) {
  int error = made(OutputCall::kCreateBeside);
  handle = error ? kNoFile : kNewHandle;
  temp[0] = '\0';
  if (!error) (void)std::snprintf(temp, kPathSize, "%s.NEW", path);
  return error;
}

int output_create_buffer(const char*, FileHandle& handle, char (&temp)[kPathSize]) {
  int error = made(OutputCall::kCreateBuffer);
  handle = error ? kNoFile : kNewHandle;
  temp[0] = '\0';
  return error;
}

int output_open_device(const char*, const OutputTarget&, FileHandle& handle) {
  int error = made(OutputCall::kOpenDevice);
  handle = error ? kNoFile : kDeviceHandle;
  return error;
}

int output_redirect(FileHandle, FileHandle& saved) {
  int error = made(OutputCall::kRedirect);
  saved = error ? kNoFile : kSavedHandle;
  return error;
}

void output_restore(FileHandle) { (void)made(OutputCall::kRestore); }

int output_replace(const char*, const char*) { return made(OutputCall::kReplace); }

void output_remove(const char*) { (void)made(OutputCall::kRemove); }

void output_guard(const char*) {}
