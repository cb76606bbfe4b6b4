// The platform's file primitives for the driver file. Each returns 0 on
// success or the platform's error number, so a failure carries its own error
// to whoever reports it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform_facts.h"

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

// ImageByte and CopyByte, a byte of the driver image and of the copy of the
// file as read, come from platform_facts.h: on DOS each lies in a memory
// block of its own, outside the program's segment.
// A zeroed buffer of n bytes for the image, for the whole run; null when
// memory is short.
ImageByte* file_image_buffer(std::size_t n);
// Room for n bytes: a copy of the file as read.
CopyByte* file_copy_buffer(std::size_t n);
void file_free_image_buffer(const ImageByte* buffer);
void file_free_copy_buffer(const CopyByte* buffer);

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
// The same into the program's own memory and from the copy as read, which
// on DOS are not where the image is.
int file_read_data(DriverFile& file, std::uint8_t* data, std::size_t n, std::size_t& got);
int file_read_copy(DriverFile& file, CopyByte* data, std::size_t n, std::size_t& got);
int file_write_copy(DriverFile& file, const CopyByte* data, std::size_t n, std::size_t& put);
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
