// Windows calls for --output FILE. Devices (PRN, LPT1, NUL) open by their
// names as files do, and tell themselves apart by their type. The new file
// is made by GetTempFileName in FILE's directory and put in its place by
// MoveFileEx, which replaces what is there.
#include "files/output_file.h"
#include "files/errors_windows.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

namespace {

// Standard output's handle as the C runtime's descriptor 1 now has it, for
// whatever asks the system for it.
void publish_stdout() { SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1))); }

}  // namespace

int output_examine(const char* path, OutputKind& kind, FileIdentity& identity) {
  identity = FileIdentity{};
  kind = OutputKind::kMissing;
  // No access asked for, and backup semantics, so that a directory opens too.
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : from_windows(error);
  }
  int result = 0;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) != FILE_TYPE_DISK) {
    kind = OutputKind::kDevice;
  } else if (!GetFileInformationByHandle(h, &info)) {
    result = from_windows(GetLastError());
  } else {
    kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? OutputKind::kDirectory
                                                               : OutputKind::kRegular;
    identity.known = true;
    identity.volume = info.dwVolumeSerialNumber;
    identity.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  }
  CloseHandle(h);
  return result;
}

int output_create_beside(const char* path, FileHandle& handle, char (&temp)[kPathSize]) {
  char dir[MAX_PATH];
  std::size_t cut = 0;
  for (std::size_t i = 0; path[i]; ++i)
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') cut = i + 1;
  if (cut == 0) {
    dir[0] = '.';
    dir[1] = '\0';
  } else {
    if (cut >= sizeof dir - 14) return ENAMETOOLONG;
    std::memcpy(dir, path, cut);
    dir[cut] = '\0';
  }
  char name[MAX_PATH];
  if (GetTempFileNameA(dir, "kal", 0, name) == 0) return from_windows(GetLastError());
  std::size_t length = std::strlen(name);
  std::memcpy(temp, name, length + 1);
  handle = _open(temp, _O_WRONLY | _O_BINARY | _O_NOINHERIT);
  if (handle < 0) {
    int error = errno;
    DeleteFileA(temp);
    temp[0] = '\0';
    return error;
  }
  return 0;
}

int output_open_device(const char* path, FileHandle& handle) {
  handle = _open(path, _O_WRONLY | _O_BINARY | _O_NOINHERIT);
  return handle < 0 ? errno : 0;
}

int output_redirect(FileHandle handle, FileHandle& saved) {
  saved = _dup(1);
  if (saved < 0) return errno;
  if (_dup2(handle, 1) != 0) {
    int error = errno;
    _close(saved);
    return error;
  }
  publish_stdout();
  return 0;
}

void output_restore(FileHandle saved) {
  (void)_dup2(saved, 1);
  publish_stdout();
  (void)_close(saved);
}

int output_replace(const char* temp, const char* path) {
  return MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : from_windows(GetLastError());
}

void output_remove(const char* temp) { (void)DeleteFileA(temp); }
