// Windows calls for --output FILE. Every path goes through wide_path, so a
// directory past MAX_PATH takes FILE as it takes the driver. The device
// names (PRN, LPT1-9, COM1-9, AUX, NUL, CON, CONOUT$; any case, with or
// without a colon or an extension) are devices wherever they stand, never a
// file to make: CON and CONOUT$ are the console. The new file is made
// beside FILE under FILE's name and a suffix of its own, and put in FILE's
// place by MoveFileEx, which replaces what is there.
#include "files/output_file.h"
#include "files/errors_windows.h"
#include "files/wide_path_windows.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Standard output's handle as the C runtime's descriptor 1 now has it, for
// whatever asks the system for it.
void publish_stdout() { SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1))); }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

// The device that path's last part names, as Windows opens it ("" for
// none), and which kind of port it is.
std::wstring device_named(const char* path, OutputPort& port) {
  port = OutputPort::kNone;
  std::size_t start = 0, end = std::strlen(path);
  if (end > 0 && path[end - 1] == ':') --end;
  for (std::size_t i = 0; i < end; ++i)
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') start = i + 1;
  std::string base;
  for (std::size_t i = start; i < end && path[i] != '.'; ++i) base += upper(path[i]);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  if (base == "CON" || base == "CONOUT$") return L"CONOUT$";
  if (base == "NUL") return L"NUL";
  if (base == "PRN") {
    port = OutputPort::kPrinter;
    return L"PRN";
  }
  if (base == "AUX") {
    port = OutputPort::kSerial;
    return L"AUX";
  }
  if (base.size() == 4 && (base.rfind("LPT", 0) == 0 || base.rfind("COM", 0) == 0) && base[3] >= '1' &&
      base[3] <= '9') {
    port = base[0] == 'L' ? OutputPort::kPrinter : OutputPort::kSerial;
    return std::wstring(base.begin(), base.end());
  }
  return L"";
}

int from_handle(HANDLE h, int access, FileHandle& handle) {
  handle = _open_osfhandle(reinterpret_cast<intptr_t>(h), access | _O_BINARY | _O_NOINHERIT);
  if (handle >= 0) return 0;
  int error = errno;
  CloseHandle(h);
  handle = kNoFile;
  return error;
}

// A suffix of its own for a new file's name: the process, a count and the
// time, in letters and digits.
std::string unique_suffix(unsigned attempt) {
  static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned long long n = (static_cast<unsigned long long>(GetCurrentProcessId()) << 20) ^ GetTickCount64() ^
                         (static_cast<unsigned long long>(attempt) * 2654435761u);
  std::string suffix = ".";
  for (int i = 0; i < 6; ++i, n /= 36) suffix += kDigits[n % 36];
  return suffix;
}

// The new file that a console event removes before the run ends by it.
std::wstring guarded_name;
volatile bool guarding = false;

BOOL WINAPI on_console_event(DWORD event) {
  if (guarding && (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT))
    (void)DeleteFileW(guarded_name.c_str());
  return FALSE;  // the run ends as it would have
}

}  // namespace

int output_examine(const char* path, OutputTarget& target) {
  target = OutputTarget{};
  // Windows drops the dots and blanks a name ends in.
  std::size_t n = std::strlen(path);
  while (n > 0 && (path[n - 1] == '.' || path[n - 1] == ' ')) --n;
  if (n >= kPathSize) n = kPathSize - 1;
  std::memcpy(target.final_name, path, n);
  target.final_name[n] = '\0';
  if (!device_named(path, target.port).empty()) {
    target.kind = OutputKind::kDevice;
    return 0;
  }
  std::wstring wide;
  if (!wide_path(path, wide)) return ENOENT;
  // No access asked for, and backup semantics, so that a directory opens too.
  HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : from_windows(error);
  }
  int result = 0;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) != FILE_TYPE_DISK) {
    target.kind = OutputKind::kDevice;
  } else if (!GetFileInformationByHandle(h, &info)) {
    result = from_windows(GetLastError());
  } else {
    target.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? OutputKind::kDirectory
                                                                      : OutputKind::kRegular;
    target.identity.known = true;
    target.identity.volume = info.dwVolumeSerialNumber;
    target.identity.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    target.in_place = target.kind == OutputKind::kRegular && info.nNumberOfLinks > 1;
    target.read_only = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  }
  CloseHandle(h);
  return result;
}

int output_open_file(const char* path, bool create, FileHandle& handle) {
  handle = kNoFile;
  std::wstring wide;
  if (!wide_path(path, wide)) return ENOENT;
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return from_windows(GetLastError());
  return from_handle(h, _O_WRONLY, handle);
}

int output_create_beside(const char* path, FileHandle& handle, char (&temp)[kPathSize]) {
  handle = kNoFile;
  temp[0] = '\0';
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string name = std::string(path) + unique_suffix(attempt);
    if (name.size() >= kPathSize) return ENAMETOOLONG;
    std::wstring wide;
    if (!wide_path(name.c_str(), wide)) return ENOENT;
    // FILE_SHARE_DELETE: a console event may remove it while it is open.
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return from_windows(error);
    }
    std::memcpy(temp, name.c_str(), name.size() + 1);
    if (int error = from_handle(h, _O_WRONLY, handle)) {
      output_remove(temp);
      temp[0] = '\0';
      return error;
    }
    return 0;
  }
  return EEXIST;
}

int output_create_buffer(const char*, FileHandle& handle, char (&temp)[kPathSize]) {
  handle = kNoFile;
  temp[0] = '\0';
  wchar_t dir[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, dir);
  if (n == 0 || n > MAX_PATH) return from_windows(GetLastError());
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string suffix = unique_suffix(attempt);
    std::wstring name = std::wstring(dir) + L"kaltomod" + std::wstring(suffix.begin(), suffix.end());
    // Gone once closed, however the run ends: nothing of it is left.
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return from_windows(error);
    }
    return from_handle(h, _O_RDWR, handle);
  }
  return EEXIST;
}

int output_open_device(const char* path, const OutputTarget& target, FileHandle& handle) {
  handle = kNoFile;
  OutputPort port;
  std::wstring wide = device_named(path, port);
  if (wide.empty() && !wide_path(path, wide)) return ENOENT;
  // The console tells its mode, and so that it is the console, only to a
  // handle that may read it too.
  DWORD access = wide == L"CONOUT$" ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE;
  HANDLE h = CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (target.port != OutputPort::kNone && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND))
      return kNoSuchDevice;
    return from_windows(error);
  }
  return from_handle(h, _O_WRONLY, handle);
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
  std::wstring from, to;
  if (!wide_path(temp, from) || !wide_path(path, to)) return ENOENT;
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : from_windows(GetLastError());
}

void output_remove(const char* temp) {
  std::wstring wide;
  if (wide_path(temp, wide)) (void)DeleteFileW(wide.c_str());
}

void output_guard(const char* temp) {
  if (temp) {
    guarding = false;
    if (!wide_path(temp, guarded_name)) guarded_name.clear();
    guarding = !guarded_name.empty();
    (void)SetConsoleCtrlHandler(on_console_event, TRUE);
  } else {
    guarding = false;
    (void)SetConsoleCtrlHandler(on_console_event, FALSE);
  }
}
