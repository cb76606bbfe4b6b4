// Windows file calls. The file is opened under the upper-cased path as it
// is shown: the file system reads drive letters and "\" as the user meant
// them and ignores case, so no path mapping is needed.
#include "files/driver_file.h"
#include "files/errors_windows.h"
#include "files/wide_path_windows.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

namespace {

// The lock covers one byte far beyond any driver file: Windows locks are
// mandatory, so a lock on the data would stop the session's own writes
// through the handles that a reopen gives.
constexpr DWORD kLockOffsetHigh = 0;
constexpr DWORD kLockOffset = 0x40000000;

unsigned chunk(std::size_t n) { return n > INT_MAX ? INT_MAX : static_cast<unsigned>(n); }

HANDLE handle_of(FileHandle fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

int identity_of(HANDLE h, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return from_windows(GetLastError());
  identity.known = true;
  identity.volume = info.dwVolumeSerialNumber;
  identity.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return 0;
}

}  // namespace

bool wide_path(const char* path, std::wstring& wide) {
  int n = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (n <= 0) return false;
  wide.assign(static_cast<std::size_t>(n), L'\0');
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), n) != n) return false;
  wide.resize(static_cast<std::size_t>(n - 1));
  DWORD full = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (full == 0 || full < MAX_PATH) return true;  // full counts the terminator
  std::wstring whole(full, L'\0');
  DWORD got = GetFullPathNameW(wide.c_str(), full, whole.data(), nullptr);
  if (got == 0 || got >= full) return false;
  whole.resize(got);
  if (whole.rfind(L"\\\\?\\", 0) == 0) wide = whole;
  else if (whole.rfind(L"\\\\", 0) == 0) wide = L"\\\\?\\UNC\\" + whole.substr(2);
  else wide = L"\\\\?\\" + whole;
  return true;
}

const char* disk_driver_path(const char*, const char* shown_path, char (&)[kPathSize]) {
  return shown_path;
}

bool disk_other_case(const char*, int, char (&)[kPathSize]) { return false; }

// Past MAX_PATH the path is given as "\\?\" and its full path (wide_path).
bool disk_path_over_limit(const char*) { return false; }

// Only a directory can be told here; a reparse point is a link to it.
NameKind disk_name_kind(const char* path) {
  NameKind kind;
  std::wstring wide;
  if (!wide_path(path, wide)) return kind;
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (GetLastError() == ERROR_CANT_RESOLVE_FILENAME) kind = {NameIs::kLinkLoop, true};
    return kind;
  }
  kind.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) kind.is = NameIs::kDirectory;
  return kind;
}

// Without _O_CREAT or _O_TRUNC: an existing file only, left as long as it
// is. A directory does not open.
int disk_open(const char* path, OpenMode mode, FileHandle& handle) {
  handle = kNoFile;
  std::wstring wide;
  if (!wide_path(path, wide)) return ENOENT;
  handle = _wopen(wide.c_str(), (mode == OpenMode::kReadWrite ? _O_RDWR : _O_RDONLY) | _O_BINARY |
                                    _O_NOINHERIT);
  return handle < 0 ? errno : 0;
}

bool disk_is_regular(FileHandle handle) {
  struct _stat64 st;
  return _fstat64(handle, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
}

// NUL, CON, AUX, COM1 and the like.
bool disk_is_device(FileHandle handle) { return GetFileType(handle_of(handle)) == FILE_TYPE_CHAR; }

// Reads here wait by themselves: nothing is non-blocking.
int disk_wait_readable(FileHandle, int, bool& ready) {
  ready = true;
  return 0;
}

// Lines typed at the console end at Ctrl-Z, as the console's own programs
// take it (binary reads pass it on as a byte): what follows it, and any
// read after it, is the end.
int disk_read(FileHandle handle, std::uint8_t* data, std::size_t n, std::size_t& got) {
  static bool console_ended = false;
  DWORD mode;
  bool console = GetConsoleMode(handle_of(handle), &mode) != 0;
  got = 0;
  if (console && console_ended) return 0;
  int r = _read(handle, data, chunk(n));
  got = r > 0 ? static_cast<std::size_t>(r) : 0;
  if (const void* end = console ? std::memchr(data, 0x1A, got) : nullptr) {
    got = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - data);
    console_ended = true;
  }
  return r < 0 ? errno : 0;
}

int disk_write(FileHandle handle, const std::uint8_t* data, std::size_t n, std::size_t& put) {
  int w = _write(handle, data, chunk(n));
  put = w > 0 ? static_cast<std::size_t>(w) : 0;
  return w < 0 ? errno : 0;
}

int disk_rewind(FileHandle handle) { return _lseeki64(handle, 0, SEEK_SET) == 0 ? 0 : errno; }

int disk_length(FileHandle handle, FileLength& length) {
  struct _stat64 st;
  if (_fstat64(handle, &st) != 0) return errno;
  length = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

int disk_set_length(FileHandle handle, FileLength length) {
  // Only driver-sized lengths come here, far below what a long holds.
  if (length > LONG_MAX) return EFBIG;
  return _chsize(handle, static_cast<long>(length)) == 0 ? 0 : errno;
}

int disk_sync(FileHandle handle) { return _commit(handle) == 0 ? 0 : errno; }

int disk_close(FileHandle handle) { return _close(handle) == 0 ? 0 : errno; }

int disk_identity(FileHandle handle, FileIdentity& identity) {
  return identity_of(handle_of(handle), identity);
}

int disk_path_identity(const char* path, FileIdentity& identity) {
  std::wstring wide;
  if (!wide_path(path, wide)) return ENOENT;
  // Asks for no access at all: sharing modes of other openers cannot stop it.
  HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return from_windows(GetLastError());
  int error = identity_of(h, identity);
  CloseHandle(h);
  return error;
}

// A handle of the lock's own to the same open file, kept while the save
// closes and reopens the data's handle.
LockResult disk_lock(FileHandle handle, OpenMode mode, FileHandle& lock) {
  int fd = _dup(handle);
  if (fd < 0) return LockResult::kNoLocks;
  OVERLAPPED at{};
  at.Offset = kLockOffset;
  at.OffsetHigh = kLockOffsetHigh;
  DWORD kind = mode == OpenMode::kReadWrite ? LOCKFILE_EXCLUSIVE_LOCK : 0;
  if (LockFileEx(handle_of(fd), kind | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    lock = fd;
    return LockResult::kLocked;
  }
  DWORD error = GetLastError();
  _close(fd);
  return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? LockResult::kBusy
                                                                    : LockResult::kNoLocks;
}

// The few Windows errors the driver's and the output's calls meet.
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
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    default: return EIO;
  }
}
