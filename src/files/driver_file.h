// The platform boundary for files: the few one-shot calls each platform
// makes of its system (file_posix.cpp, file_windows.cpp, file_dos.cpp, and
// file_memory.cpp in the tests), and the memory the image and the copy of
// the file as read live in. Each call returns 0 or the platform's error
// value. The loops and the rules over these calls are written once, in
// file_io.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform_facts.h"

// An open file: a descriptor or handle number of the platform.
using FileHandle = int;
constexpr FileHandle kNoFile = -1;

// What a call returns when a signal cut it short before it did anything:
// the call is made again. No error value of any platform is negative.
constexpr int kInterrupted = -1;
// What a read returns when the file is non-blocking and nothing has come
// yet (a standard input that another program left so): it is waited on.
constexpr int kWouldBlock = -3;

// Makes the call again for as long as a signal cuts it short.
template <typename Call>
int retried(Call call) {
  int error;
  do error = call();
  while (error == kInterrupted);
  return error;
}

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

enum class LockResult {
  kLocked,   // held until the lock's handle is closed
  kNoLocks,  // the file system gives none: the session goes on without
  kBusy,     // another session holds it
};

enum class OpenMode {
  kReadWrite,  // the driver file, to be written
  kReadOnly,   // the driver file, only to be read
  kWholeFile,  // another file, read to its end; its open never waits for a FIFO's writer
};

// The path the driver file is opened under: typed_path is the path as built
// from the command line, shown_path the same upper-cased; each platform
// takes the one its file system expects, mapped into room where it must be.
const char* disk_driver_path(const char* typed_path, const char* shown_path,
                             char (&room)[kPathSize]);
// After an open of path failed with open_error: the name of a regular file
// in the same directory that equals path's last part but for case, where
// the file system tells case apart (POSIX). False when there is none.
bool disk_other_case(const char* path, int open_error, char (&found)[kPathSize]);

// Whether the full path that path names, the current drive and directory
// included, is over a limit of the system's own on it (DOS), which finds no
// file there then. Never where there is no such limit.
bool disk_path_over_limit(const char* path);

// What a name that opens as no regular file is, for the line that says so:
// nothing to say where it is missing, a regular file, or the platform cannot
// tell. link: the name is a symbolic link to what is said.
enum class NameIs { kNothingToSay, kDirectory, kFifo, kDevice, kSocket, kLinkLoop };
struct NameKind {
  NameIs is = NameIs::kNothingToSay;
  bool link = false;
};
NameKind disk_name_kind(const char* path);

// Opens an existing file, never creating or truncating it, in binary mode;
// the driver file's open never waits.
int disk_open(const char* path, OpenMode mode, FileHandle& handle);
// Whether the open file is a regular file: no directory, device or FIFO.
bool disk_is_regular(FileHandle handle);
// Whether it is a device (a terminal, a serial port, the null device),
// whose reads may wait for ever.
bool disk_is_device(FileHandle handle);
// Waits at most timeout_ms (below 0: as long as it takes) until a read of
// the file would not wait: ready says whether it came to that. A FIFO
// waits so for its writer. Where reads never wait, ready at once.
int disk_wait_readable(FileHandle handle, int timeout_ms, bool& ready);
// One read of at most n bytes at the position: got is 0 at the end of the
// file, and says how many arrived also on a failure; kWouldBlock where a
// non-blocking file has nothing yet.
int disk_read(FileHandle handle, std::uint8_t* data, std::size_t n, std::size_t& got);
// The same into the image and into a copy as read: where those are the
// program's own memory (all but DOS), these declare the very same call.
// NOLINTBEGIN(readability-redundant-declaration)
int disk_read(FileHandle handle, ImageByte* data, std::size_t n, std::size_t& got);
int disk_read(FileHandle handle, CopyByte* data, std::size_t n, std::size_t& got);
// NOLINTEND(readability-redundant-declaration)
// One write of at most n bytes; put says how many were written.
int disk_write(FileHandle handle, const std::uint8_t* data, std::size_t n, std::size_t& put);
// NOLINTBEGIN(readability-redundant-declaration)
int disk_write(FileHandle handle, const ImageByte* data, std::size_t n, std::size_t& put);
int disk_write(FileHandle handle, const CopyByte* data, std::size_t n, std::size_t& put);
// NOLINTEND(readability-redundant-declaration)
int disk_rewind(FileHandle handle);
// The file's length, without moving its position.
int disk_length(FileHandle handle, FileLength& length);
// Cuts or extends the file to length bytes.
int disk_set_length(FileHandle handle, FileLength length);
// Makes the written bytes durable.
int disk_sync(FileHandle handle);
// Closes the handle; it is closed afterwards even when this fails.
int disk_close(FileHandle handle);
// The open file's identity, and that of the file now at path.
int disk_identity(FileHandle handle, FileIdentity& identity);
int disk_path_identity(const char* path, FileIdentity& identity);
// An advisory lock on the open file, never waiting, held by a handle of its
// own (lock), so that it outlives closes of the file: exclusive for a file
// opened to be written (kReadWrite), shared for one only read, so that
// several readers may hold it together while no writer does.
LockResult disk_lock(FileHandle handle, OpenMode mode, FileHandle& lock);

// ImageByte and CopyByte, a byte of the driver image and of a copy of the
// file as read, come from platform_facts.h: on DOS each lies in a memory
// block of its own, outside the program's segment, and a pointer to one is
// an offset in that block.
//
// A zeroed buffer of n bytes for the image, for the whole run; null when
// memory is short.
ImageByte* file_image_buffer(std::size_t n);
void file_free_image_buffer(const ImageByte* buffer);
// The free memory, in KiB, that a run needs for a driver file of n bytes,
// where the buffers take memory that the system counts out (DOS: the
// program's own block and the image's and the copy's); 0 elsewhere.
unsigned file_memory_needed_kib(std::size_t n);

// Room for a copy of the file as read. On DOS every copy's bytes start at
// the same offset of their own block, and a CopyByte pointer reaches the
// block that was allocated or used last; block names it (elsewhere unused).
struct CopyBuffer {
  CopyByte* bytes = nullptr;
  std::uint16_t block = 0;
};
// False when memory is short. The new copy is the one CopyByte pointers
// reach from now on.
bool file_copy_buffer(std::size_t n, CopyBuffer& copy);
void file_free_copy_buffer(CopyBuffer& copy);
// Makes CopyByte pointers reach this copy again, after another was made.
void file_use_copy_buffer(const CopyBuffer& copy);
