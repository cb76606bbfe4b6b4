// POSIX file primitives. DOS paths map onto POSIX ones: "\" is read as "/",
// and a driver file copied from a DOS disk under another case is found too.
#include "driver/driver_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// A regular file, opened read-write; anything else at the name (a
// directory, a device, a FIFO that would block every read) is refused as
// ENOENT, nothing read from it. O_NONBLOCK keeps the open itself from
// waiting on a FIFO; on a regular file it changes nothing.
int open_regular(const std::string& path, int& fd) {
  do fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return 0;
  close(fd);
  fd = -1;
  return ENOENT;
}

// The regular file in path's directory whose name equals its last component
// ignoring case; the first such name in byte order, so the choice never
// depends on the directory's order. Other kinds of file (directories,
// dangling links) are passed over: they would hide one that can be used.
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
    if (fstatat(dirfd(d), e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    best = e->d_name;
  }
  closedir(d);
  if (best.empty()) return false;
  found = slash == std::string::npos ? best : dir + best;
  return true;
}

FileIdentity identity_of(const struct stat& st) {
  return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

int close_fd(int& fd) {
  int was = fd;
  fd = -1;
  if (was < 0) return EBADF;
  // Linux frees the descriptor even when close fails, so never retry it.
  return close(was) == 0 ? 0 : errno;
}

}  // namespace

int file_open(DriverFile& file, const char* typed_path, const char*) {
  std::string path = typed_path;
  for (char& c : path)
    if (c == '\\') c = '/';
  int fd;
  int error = open_regular(path, fd);
  if (error == ENOENT || error == EISDIR) {
    std::string other;
    error = ENOENT;
    if (find_ignoring_case(path, other)) {
      path = other;
      error = open_regular(path, fd);
    }
  }
  if (error != 0) return error;
  file.fd = fd;
  keep_opened_path(file, path.c_str());
  return 0;
}

int file_reopen(DriverFile& file) {
  if (file.fd >= 0) return 0;
  return open_regular(file.opened_path, file.fd);
}

bool file_is_open(const DriverFile& file) { return file.fd >= 0; }

LockResult file_lock(DriverFile& file) {
  close_fd(file.lock_fd);
  // A descriptor of the lock's own, on the same open file: the lock then
  // outlives the closes of the save and the reopens after it. flock's lock
  // belongs to the open file, not to the process, so no close of another
  // descriptor of the file lets it go.
  int fd = fcntl(file.fd, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) return LockResult::kNoLocks;
  int r;
  do r = flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r == 0) {
    file.lock_fd = fd;
    return LockResult::kLocked;
  }
  bool busy = errno == EWOULDBLOCK;
  close(fd);
  return busy ? LockResult::kBusy : LockResult::kNoLocks;
}

int file_identity(const DriverFile& file, FileIdentity& identity) {
  struct stat st;
  if (fstat(file.fd, &st) != 0) return errno;
  identity = identity_of(st);
  return 0;
}

int file_path_identity(const DriverFile& file, FileIdentity& identity) {
  struct stat st;
  if (stat(file.opened_path, &st) != 0) return errno;
  identity = identity_of(st);
  return 0;
}

int file_length(const DriverFile& file, FileLength& length) {
  struct stat st;
  if (fstat(file.fd, &st) != 0) return errno;
  length = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

int file_read(DriverFile& file, std::uint8_t* data, std::size_t n, std::size_t& got) {
  got = 0;
  while (got < n) {
    ssize_t r = read(file.fd, data + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return errno;
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return 0;
}

int file_rewind(DriverFile& file) { return lseek(file.fd, 0, SEEK_SET) == 0 ? 0 : errno; }

int file_write(DriverFile& file, const std::uint8_t* data, std::size_t n, std::size_t& put) {
  put = 0;
  while (put < n) {
    ssize_t w = write(file.fd, data + put, n - put);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return errno;
    if (w == 0) return EIO;
    put += static_cast<std::size_t>(w);
  }
  return 0;
}

int file_set_length(DriverFile& file, FileLength length) {
  int r;
  do r = ftruncate(file.fd, static_cast<off_t>(length));
  while (r != 0 && errno == EINTR);
  return r == 0 ? 0 : errno;
}

int file_sync(DriverFile& file) {
  int r;
  do r = fsync(file.fd);
  while (r != 0 && errno == EINTR);
  if (r == 0) return 0;
  // A file that cannot be synced at all (EINVAL, EROFS) already holds what
  // was written; calling that a failure would leave no save that succeeds.
  return errno == EINVAL || errno == EROFS ? 0 : errno;
}

int file_close(DriverFile& file) { return close_fd(file.fd); }

void file_release(DriverFile& file) {
  close_fd(file.fd);
  close_fd(file.lock_fd);
}

int file_open_read(DriverFile& file, const char* path) {
  do file.fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  while (file.fd < 0 && errno == EINTR);
  if (file.fd < 0) return errno;
  keep_opened_path(file, path);
  return 0;
}
