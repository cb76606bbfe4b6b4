// The platform's file primitives for the driver file. Each returns 0 on
// success or the platform's error number, so a failure carries its own error
// to whoever reports it.
#pragma once

#include <cstddef>
#include <cstdint>
#ifndef KALTOMOD_DOS
#include <new>
#endif

// Room for the driver file's path, terminator included: the 74 bytes that
// DOS programs kept for it under DOS, enough for any usable path elsewhere.
#ifdef KALTOMOD_DOS
constexpr std::size_t kPathSize = 74;
#else
constexpr std::size_t kPathSize = 4096;
#endif

// A file length, and a number of a file's identity: DOS has no file of 4 GiB
// or more and no identities, and 64-bit arithmetic costs a 16-bit build dearly.
#ifdef KALTOMOD_DOS
using FileLength = std::uint32_t;
using FileNumber = std::uint32_t;
#else
using FileLength = std::uint64_t;
using FileNumber = std::uint64_t;
#endif

struct DriverFile {
  int fd = -1;       // the open file, closed by a save
  int lock_fd = -1;  // holds the session's lock from load to exit
  char opened_path[kPathSize] = {};  // what was opened, for reopening after a save
};

// Keeps path as the one opened; the paths built never need more room.
inline void keep_opened_path(DriverFile& file, const char* path) {
  std::size_t n = 0;
  for (; path[n] && n + 1 < kPathSize; ++n) file.opened_path[n] = path[n];
  file.opened_path[n] = '\0';
}

// A byte of the driver image. On DOS the image lies outside the program's
// own 64 KiB segment, and its bytes are reached through FS.
// The copy of the file as read (CopyByte) has a block of its own too, reached
// through GS: only the newest copy is reachable there, so of two copies the
// save frees one before it reads either again.
#ifdef KALTOMOD_DOS
using ImageByte = std::uint8_t __attribute__((address_space(257)));
using CopyByte = std::uint8_t __attribute__((address_space(256)));
// A zeroed buffer of n bytes for the image, for the whole run; null when
// memory is short.
ImageByte* file_image_buffer(std::size_t n);
// Room for n bytes: a copy of the file as read.
CopyByte* file_copy_buffer(std::size_t n);
void file_free_image_buffer(const ImageByte* buffer);
void file_free_copy_buffer(const CopyByte* buffer);
#else
using ImageByte = std::uint8_t;
using CopyByte = std::uint8_t;
inline ImageByte* file_image_buffer(std::size_t n) {
  return new (std::nothrow) std::uint8_t[n ? n : 1]{};
}
inline CopyByte* file_copy_buffer(std::size_t n) {
  return new (std::nothrow) std::uint8_t[n ? n : 1];
}
inline void file_free_image_buffer(const ImageByte* buffer) { delete[] buffer; }
inline void file_free_copy_buffer(const CopyByte* buffer) { delete[] buffer; }
#endif

// Which file a name leads to: device and inode, or on Windows the volume
// serial number and file index. Not known where the platform has neither.
struct FileIdentity {
  bool known = false;
  FileNumber volume = 0;
  FileNumber index = 0;
};

// Whether two identities may be the same file: only two known, different
// ones tell files apart.
inline bool same_file(const FileIdentity& a, const FileIdentity& b) {
  return !a.known || !b.known || (a.volume == b.volume && a.index == b.index);
}

// Opens the driver file read-write, never creating or truncating it; only a
// regular file counts. typed_path is the path as built from the command
// line, shown_path the same upper-cased; each platform opens the one its
// file system expects.
int file_open(DriverFile& file, const char* typed_path, const char* shown_path);
// Opens what is now at the opened path again, after a save closed the file.
int file_reopen(DriverFile& file);
bool file_is_open(const DriverFile& file);

enum class LockResult {
  kLocked,   // held until file_release
  kNoLocks,  // the file system gives none: the session goes on without
  kBusy,     // another session holds it
};
// Takes an exclusive advisory lock on the open file for the whole session,
// never waiting; one taken before is given up first.
LockResult file_lock(DriverFile& file);

// The open file's identity, and that of the file now at the opened path.
int file_identity(const DriverFile& file, FileIdentity& identity);
int file_path_identity(const DriverFile& file, FileIdentity& identity);

// The file's length, without moving its position.
int file_length(const DriverFile& file, FileLength& length);
// Reads up to n bytes from the current position into the image, fewer only
// at the end of the file; got says how many arrived, also on a failure.
int file_read(DriverFile& file, ImageByte* data, std::size_t n, std::size_t& got);
int file_rewind(DriverFile& file);
// Writes n bytes of the image, retrying short writes; put says how many
// were written.
int file_write(DriverFile& file, const ImageByte* data, std::size_t n, std::size_t& put);
// The same into and from the program's own memory, which on DOS is not
// where the image is.
#ifdef KALTOMOD_DOS
int file_read_data(DriverFile& file, std::uint8_t* data, std::size_t n, std::size_t& got);
int file_write_data(DriverFile& file, const std::uint8_t* data, std::size_t n, std::size_t& put);
int file_read_copy(DriverFile& file, CopyByte* data, std::size_t n, std::size_t& got);
int file_write_copy(DriverFile& file, const CopyByte* data, std::size_t n, std::size_t& put);
#else
inline int file_read_copy(DriverFile& file, CopyByte* data, std::size_t n, std::size_t& got) {
  return file_read(file, data, n, got);
}
inline int file_write_copy(DriverFile& file, const CopyByte* data, std::size_t n,
                           std::size_t& put) {
  return file_write(file, data, n, put);
}
inline int file_read_data(DriverFile& file, std::uint8_t* data, std::size_t n, std::size_t& got) {
  return file_read(file, data, n, got);
}
inline int file_write_data(DriverFile& file, const std::uint8_t* data, std::size_t n,
                           std::size_t& put) {
  return file_write(file, data, n, put);
}
#endif
// Cuts or extends the file to length bytes.
int file_set_length(DriverFile& file, FileLength length);
// Makes the written bytes durable.
int file_sync(DriverFile& file);
// Closes the file; it is closed afterwards even when this fails. The lock
// stays.
int file_close(DriverFile& file);
// Closes the file if open and gives up the lock.
void file_release(DriverFile& file);

// Opens another file, for reading only: a table file for --apply. The path
// is used as given, with no mapping.
int file_open_read(DriverFile& file, const char* path);
