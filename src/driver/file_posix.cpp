// POSIX file services. DOS paths map onto POSIX ones: "\" is read as "/",
// and a driver file copied from a DOS disk under another case is found too.
#include "driver/driver_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

int open_rw(const std::string& path) {
  int fd;
  do fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// The name in path's directory equal to its last component ignoring case;
// the first such name in byte order, so the choice never depends on the
// directory's order. Directories are passed over: they can never be opened
// as the driver file and would hide one that can.
bool find_ignoring_case(const std::string& path, std::string& found) {
  std::size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  std::string best;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) != 0 || (!best.empty() && best <= e->d_name))
      continue;
    struct stat st;
    if (fstatat(dirfd(d), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode)) continue;
    best = e->d_name;
  }
  closedir(d);
  if (best.empty()) return false;
  found = slash == std::string::npos ? best : dir + best;
  return true;
}

}  // namespace

bool file_open(DriverFile& file, const char* typed_path, const char*) {
  std::string path = typed_path;
  for (char& c : path)
    if (c == '\\') c = '/';
  errno = 0;
  int fd = open_rw(path);
  if (fd < 0 && errno == ENOENT) {
    std::string other;
    if (find_ignoring_case(path, other)) {
      path = other;
      errno = 0;
      fd = open_rw(path);
    } else {
      errno = ENOENT;
    }
  }
  if (fd < 0) return false;
  file.fd = fd;
  keep_opened_path(file, path.c_str());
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
  struct stat st;
  if (fstat(file.fd, &st) != 0) return false;
  length = static_cast<std::uint64_t>(st.st_size);
  return true;
}

std::size_t file_read(DriverFile& file, std::uint8_t* data, std::size_t n) {
  errno = 0;
  std::size_t done = 0;
  while (done < n) {
    ssize_t got = read(file.fd, data + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

bool file_rewind(DriverFile& file) {
  errno = 0;
  return lseek(file.fd, 0, SEEK_SET) == 0;
}

std::size_t file_write(DriverFile& file, const std::uint8_t* data, std::size_t n) {
  errno = 0;
  std::size_t done = 0;
  while (done < n) {
    ssize_t put = write(file.fd, data + done, n - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  return done;
}

bool file_sync(DriverFile& file) {
  errno = 0;
  int r;
  do r = fsync(file.fd);
  while (r != 0 && errno == EINTR);
  // A file that cannot be synced at all (EINVAL, EROFS) already holds what
  // was written; calling that a failure would leave no save that succeeds.
  if (r != 0 && (errno == EINVAL || errno == EROFS)) {
    errno = 0;
    return true;
  }
  return r == 0;
}

bool file_close(DriverFile& file) {
  errno = 0;
  int fd = file.fd;
  file.fd = -1;
  if (fd < 0) {
    errno = EBADF;
    return false;
  }
  // Linux frees the descriptor even when close fails, so never retry it.
  return close(fd) == 0;
}

bool file_open_read(DriverFile& file, const char* path) {
  errno = 0;
  do file.fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  while (file.fd < 0 && errno == EINTR);
  keep_opened_path(file, path);
  return file.fd >= 0;
}
