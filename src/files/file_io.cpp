#include "files/file_io.h"

namespace {

void copy_path(char (&to)[kPathSize], const char* from) {
  std::size_t n = 0;
  for (; from[n] && n + 1 < kPathSize; ++n) to[n] = from[n];
  to[n] = '\0';
}

// A regular file only: anything else at the name (a directory, a device, a
// FIFO that would block every read) is not found, nothing read from it.
int open_regular(const char* path, OpenMode mode, FileHandle& handle) {
  if (int error = retried([&] { return disk_open(path, mode, handle); }))
    return error;
  if (disk_is_regular(handle)) return 0;
  (void)disk_close(handle);
  handle = kNoFile;
  return ENOENT;
}

int close_handle(FileHandle& handle) {
  FileHandle was = handle;
  handle = kNoFile;
  if (was == kNoFile) return EBADF;
  return disk_close(was);  // closed even when this fails: never made again
}

}  // namespace

int file_open(DriverFile& file, const char* typed_path, const char* shown_path, OpenMode mode) {
  char room[kPathSize], path[kPathSize];
  copy_path(path, disk_driver_path(typed_path, shown_path, room));
  int error = open_regular(path, mode, file.handle);
  char other[kPathSize];
  if (error != 0 && disk_other_case(path, error, other)) {
    copy_path(path, other);
    error = open_regular(path, mode, file.handle);
  }
  if (error != 0) return error;
  file.mode = mode;
  copy_path(file.opened_path, path);
  return 0;
}

bool file_path_over_limit(const char* typed_path, const char* shown_path) {
  char room[kPathSize];
  return disk_path_over_limit(disk_driver_path(typed_path, shown_path, room));
}

NameKind file_name_kind(const char* typed_path, const char* shown_path) {
  char room[kPathSize];
  return disk_name_kind(disk_driver_path(typed_path, shown_path, room));
}

int file_reopen(DriverFile& file) {
  if (file_is_open(file)) return 0;
  return open_regular(file.opened_path, file.mode, file.handle);
}

int file_open_read(DriverFile& file, const char* path) {
  if (int error = retried([&] { return disk_open(path, OpenMode::kWholeFile, file.handle); }))
    return error;
  if (disk_is_device(file.handle)) {
    (void)close_handle(file.handle);
    return kDeviceFile;
  }
  copy_path(file.opened_path, path);
  return 0;
}

int file_wait_readable(DriverFile& file, int timeout_ms) {
  bool ready = false;
  int error = retried([&] { return disk_wait_readable(file.handle, timeout_ms, ready); });
  return error != 0 ? error : ready ? 0 : kWouldBlock;
}

LockResult file_lock(DriverFile& file) {
  (void)close_handle(file.lock);
  return disk_lock(file.handle, file.mode, file.lock);
}

int file_set_length(DriverFile& file, FileLength length) {
  return retried([&] { return disk_set_length(file.handle, length); });
}

int file_sync(DriverFile& file) {
  return retried([&] { return disk_sync(file.handle); });
}

int file_close(DriverFile& file) { return close_handle(file.handle); }

void file_release(DriverFile& file) {
  (void)close_handle(file.handle);
  (void)close_handle(file.lock);
}
