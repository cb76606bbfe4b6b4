// Windows file services. The file is opened under the upper-cased path as it
// is shown: the file system reads drive letters and "\" as the user meant
// them and ignores case, so no path mapping is needed.
#include "driver/driver_file.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <string>

namespace {

// Without _O_CREAT or _O_TRUNC: an existing file only, left as long as it is.
int open_rw(const std::string& path) {
  return _open(path.c_str(), _O_RDWR | _O_BINARY | _O_NOINHERIT);
}

unsigned chunk(std::size_t n) { return n > INT_MAX ? INT_MAX : static_cast<unsigned>(n); }

}  // namespace

bool file_open(DriverFile& file, const char*, const char* shown_path) {
  errno = 0;
  int fd = open_rw(shown_path);
  if (fd < 0) return false;
  file.fd = fd;
  keep_opened_path(file, shown_path);
  errno = 0;
  return true;
}

bool file_reopen(DriverFile& file) {
  errno = 0;
  if (file.fd >= 0) return true;
  file.fd = open_rw(file.opened_path);
  return file.fd >= 0;
}

bool file_is_open(const DriverFile& file) { return file.fd >= 0; }

bool file_length(const DriverFile& file, std::uint64_t& length) {
  errno = 0;
  struct _stat64 st;
  if (_fstat64(file.fd, &st) != 0) return false;
  length = static_cast<std::uint64_t>(st.st_size);
  return true;
}

std::size_t file_read(DriverFile& file, std::uint8_t* data, std::size_t n) {
  errno = 0;
  std::size_t done = 0;
  while (done < n) {
    int got = _read(file.fd, data + done, chunk(n - done));
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

bool file_rewind(DriverFile& file) {
  errno = 0;
  return _lseeki64(file.fd, 0, SEEK_SET) == 0;
}

std::size_t file_write(DriverFile& file, const std::uint8_t* data, std::size_t n) {
  errno = 0;
  std::size_t done = 0;
  while (done < n) {
    int put = _write(file.fd, data + done, chunk(n - done));
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  return done;
}

bool file_sync(DriverFile& file) {
  errno = 0;
  return _commit(file.fd) == 0;
}

bool file_close(DriverFile& file) {
  errno = 0;
  int fd = file.fd;
  file.fd = -1;
  if (fd < 0) {
    errno = EBADF;
    return false;
  }
  return _close(fd) == 0;
}

bool file_open_read(DriverFile& file, const char* path) {
  errno = 0;
  file.fd = _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  keep_opened_path(file, path);
  return file.fd >= 0;
}
