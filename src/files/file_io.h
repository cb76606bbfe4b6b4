// Files as the program uses them, over the platform's one-shot calls
// (driver_file.h): whole reads and writes, calls cut short by a signal made
// again, only regular files as the driver file, the reopen after a save and
// one meaning for a write that moves nothing. Every call returns 0 or the
// platform's error value.
#pragma once

#include <cerrno>
#include <cstddef>

#include "files/driver_file.h"

struct DriverFile {
  FileHandle handle = kNoFile;  // the open file, closed by a save
  FileHandle lock = kNoFile;    // holds the session's lock from load to exit
  OpenMode mode = OpenMode::kReadWrite;
  char opened_path[kPathSize] = {};  // what was opened, for reopening after a save
};

// Opens the driver file read-write, or for reading only, never creating or
// truncating it; only a regular file counts: anything else that opens is not
// found (ENOENT). typed_path and shown_path as for disk_driver_path; where
// the file system tells case apart, a name that differs only in case is
// tried too.
int file_open(DriverFile& file, const char* typed_path, const char* shown_path,
              OpenMode mode = OpenMode::kReadWrite);
// Whether the path that file_open would open is over a limit of the
// system's own on a full path (disk_path_over_limit).
bool file_path_over_limit(const char* typed_path, const char* shown_path);
// What the path that file_open would open is (disk_name_kind).
NameKind file_name_kind(const char* typed_path, const char* shown_path);
// What the name the file was opened under is now.
inline NameKind file_opened_kind(const DriverFile& file) { return disk_name_kind(file.opened_path); }
// Opens what is now at the opened path again, after a save closed the file.
int file_reopen(DriverFile& file);
inline bool file_is_open(const DriverFile& file) { return file.handle != kNoFile; }
// What file_open_read returns for a device: no platform's error value is
// negative.
constexpr int kDeviceFile = -2;
// Opens another file, for reading only: a table file for --apply. The path
// is used as given, with no mapping. A FIFO opens without waiting for a
// writer (file_wait_readable waits for one) and is then read as a pipe is;
// a device is refused (kDeviceFile), nothing read from it.
int file_open_read(DriverFile& file, const char* path);

// Takes the session's lock, never waiting: exclusive for a file opened
// read-write, shared for one opened for reading only. One taken before is
// given up first.
LockResult file_lock(DriverFile& file);

inline int file_identity(const DriverFile& file, FileIdentity& identity) {
  return disk_identity(file.handle, identity);
}
// The identity of the file now at the opened path.
inline int file_path_identity(const DriverFile& file, FileIdentity& identity) {
  return disk_path_identity(file.opened_path, identity);
}
inline int file_length(const DriverFile& file, FileLength& length) {
  return disk_length(file.handle, length);
}
inline int file_rewind(const DriverFile& file) { return disk_rewind(file.handle); }
int file_set_length(DriverFile& file, FileLength length);
int file_sync(DriverFile& file);
// Closes the file; it is closed afterwards even when this fails. The lock
// stays.
int file_close(DriverFile& file);
// Closes the file if open and gives up the lock.
void file_release(DriverFile& file);

// Waits at most timeout_ms (below 0: as long as it takes) until a read of
// the file would not wait: 0 when it would, kWouldBlock when the time ran
// out first, or the error. A FIFO waits so for its writer.
int file_wait_readable(DriverFile& file, int timeout_ms);

// Reads up to n bytes from the position, fewer only at the end of the file;
// got says how many arrived, also on a failure. Byte is std::uint8_t,
// ImageByte or CopyByte.
template <typename Byte>
int file_read(DriverFile& file, Byte* data, std::size_t n, std::size_t& got) {
  got = 0;
  while (got < n) {
    std::size_t count = 0;
    int error = disk_read(file.handle, data + got, n - got, count);
    got += count;
    if (error == kWouldBlock && (error = file_wait_readable(file, -1)) == 0) continue;
    if (error == kInterrupted || error == kWouldBlock) continue;
    if (error != 0) return error;
    if (count == 0) break;
  }
  return 0;
}

// Writes n bytes, going on after short writes; put says how many were
// written. A write that moves nothing and gives no error means a full disk,
// on every platform.
template <typename Byte>
int file_write(DriverFile& file, const Byte* data, std::size_t n, std::size_t& put) {
  put = 0;
  while (put < n) {
    std::size_t count = 0;
    int error = disk_write(file.handle, data + put, n - put, count);
    put += count;
    if (error == kInterrupted) continue;
    if (error != 0) return error;
    if (count == 0) return ENOSPC;
  }
  return 0;
}
