// Windows file primitives. The file is opened under the upper-cased path as
// it is shown: the file system reads drive letters and "\" as the user meant
// them and ignores case, so no path mapping is needed.
#include "driver/driver_file.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <string>

namespace {

// The lock covers one byte far beyond any driver file: Windows locks are
// mandatory, so a lock on the data would stop the session's own writes
// through the handles that a reopen gives.
constexpr DWORD kLockOffsetHigh = 0;
constexpr DWORD kLockOffset = 0x40000000;

// Without _O_CREAT or _O_TRUNC: an existing file only, left as long as it
// is. A directory does not open; a device is refused as not found.
int open_regular(const std::string& path, int& fd) {
  fd = _open(path.c_str(), _O_RDWR | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return errno;
  struct _stat64 st;
  if (_fstat64(fd, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG) return 0;
  _close(fd);
  fd = -1;
  return ENOENT;
}

unsigned chunk(std::size_t n) { return n > INT_MAX ? INT_MAX : static_cast<unsigned>(n); }

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// The few Windows errors these calls meet, as the C runtime's numbers, so
// that every failure is told in the same words.
int from_windows(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_INVALID_HANDLE: return EBADF;
    default: return EIO;
  }
}

int identity_of(HANDLE h, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return from_windows(GetLastError());
  identity.known = true;
  identity.volume = info.dwVolumeSerialNumber;
  identity.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return 0;
}

int close_fd(int& fd) {
  int was = fd;
  fd = -1;
  if (was < 0) return EBADF;
  return _close(was) == 0 ? 0 : errno;
}

}  // namespace

int file_open(DriverFile& file, const char*, const char* shown_path) {
  int fd;
  if (int error = open_regular(shown_path, fd)) return error;
  file.fd = fd;
  keep_opened_path(file, shown_path);
  return 0;
}

int file_reopen(DriverFile& file) {
  if (file.fd >= 0) return 0;
  return open_regular(file.opened_path, file.fd);
}

bool file_is_open(const DriverFile& file) { return file.fd >= 0; }

LockResult file_lock(DriverFile& file) {
  close_fd(file.lock_fd);
  // A handle of the lock's own to the same open file, kept while the save
  // closes and reopens the data's handle.
  int fd = _dup(file.fd);
  if (fd < 0) return LockResult::kNoLocks;
  OVERLAPPED at{};
  at.Offset = kLockOffset;
  at.OffsetHigh = kLockOffsetHigh;
  if (LockFileEx(handle_of(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                 &at)) {
    file.lock_fd = fd;
    return LockResult::kLocked;
  }
  DWORD error = GetLastError();
  _close(fd);
  return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? LockResult::kBusy
                                                                    : LockResult::kNoLocks;
}

int file_identity(const DriverFile& file, FileIdentity& identity) {
  return identity_of(handle_of(file.fd), identity);
}

int file_path_identity(const DriverFile& file, FileIdentity& identity) {
  // Asks for no access at all: sharing modes of other openers cannot stop it.
  HANDLE h = CreateFileA(file.opened_path, 0,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return from_windows(GetLastError());
  int error = identity_of(h, identity);
  CloseHandle(h);
  return error;
}

int file_length(const DriverFile& file, FileLength& length) {
  struct _stat64 st;
  if (_fstat64(file.fd, &st) != 0) return errno;
  length = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

int file_read(DriverFile& file, std::uint8_t* data, std::size_t n, std::size_t& got) {
  got = 0;
  while (got < n) {
    int r = _read(file.fd, data + got, chunk(n - got));
    if (r < 0) return errno;
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return 0;
}

int file_rewind(DriverFile& file) { return _lseeki64(file.fd, 0, SEEK_SET) == 0 ? 0 : errno; }

int file_write(DriverFile& file, const std::uint8_t* data, std::size_t n, std::size_t& put) {
  put = 0;
  while (put < n) {
    int w = _write(file.fd, data + put, chunk(n - put));
    if (w < 0) return errno;
    if (w == 0) return ENOSPC;  // the C runtime's word for a full disk
    put += static_cast<std::size_t>(w);
  }
  return 0;
}

int file_set_length(DriverFile& file, FileLength length) {
  // Only driver-sized lengths come here, far below what a long holds.
  if (length > LONG_MAX) return EFBIG;
  return _chsize(file.fd, static_cast<long>(length)) == 0 ? 0 : errno;
}

int file_sync(DriverFile& file) { return _commit(file.fd) == 0 ? 0 : errno; }

int file_close(DriverFile& file) { return close_fd(file.fd); }

void file_release(DriverFile& file) {
  close_fd(file.fd);
  close_fd(file.lock_fd);
}

int file_open_read(DriverFile& file, const char* path) {
  file.fd = _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (file.fd < 0) return errno;
  keep_opened_path(file, path);
  return 0;
}
