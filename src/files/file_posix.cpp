// POSIX file calls. DOS paths map onto POSIX ones: "\" is read as "/",
// and a driver file copied from a DOS disk under another case is found too.
#include "files/driver_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

int error_now() { return errno == EINTR ? kInterrupted : errno; }

FileIdentity identity_of(const struct stat& st) {
  return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

const char* disk_driver_path(const char* typed_path, const char*, char (&room)[kPathSize]) {
  std::size_t n = 0;
  for (; typed_path[n] && n + 1 < kPathSize; ++n)
    room[n] = typed_path[n] == '\\' ? '/' : typed_path[n];
  room[n] = '\0';
  return room;
}

// The regular file in path's directory whose name equals its last component
// ignoring case; the first such name in byte order, so the choice never
// depends on the directory's order. Other kinds of file (directories,
// dangling links) are passed over: they would hide one that can be used.
bool disk_other_case(const char* path, int open_error, char (&found)[kPathSize]) {
  if (open_error != ENOENT && open_error != EISDIR) return false;
  const char* slash = std::strrchr(path, '/');
  std::string dir = slash ? std::string(path, slash + 1) : ".";
  const char* name = slash ? slash + 1 : path;
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  std::string best;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name) != 0 || (!best.empty() && best <= e->d_name)) continue;
    struct stat st;
    if (fstatat(dirfd(d), e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    best = e->d_name;
  }
  closedir(d);
  if (best.empty()) return false;
  // The same length as path: only the case of its last part differs.
  std::string other = slash ? dir + best : best;
  std::memcpy(found, other.c_str(), other.size() + 1);
  return true;
}

bool disk_path_over_limit(const char*) { return false; }

NameKind disk_name_kind(const char* path) {
  NameKind kind;
  struct stat st;
  kind.link = lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
  if (stat(path, &st) != 0) {
    if (errno == ELOOP) kind = {NameIs::kLinkLoop, true};
    return kind;
  }
  if (S_ISDIR(st.st_mode)) kind.is = NameIs::kDirectory;
  else if (S_ISFIFO(st.st_mode)) kind.is = NameIs::kFifo;
  else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) kind.is = NameIs::kDevice;
  else if (S_ISSOCK(st.st_mode)) kind.is = NameIs::kSocket;
  return kind;
}

// O_NONBLOCK keeps the open from waiting for a FIFO's writer; on a regular
// file it changes nothing. Another file's reads then wait as a pipe's do;
// a FIFO's writer is waited for before the first read (disk_wait_readable).
int disk_open(const char* path, OpenMode mode, FileHandle& handle) {
  int flags = mode == OpenMode::kReadWrite ? O_RDWR : O_RDONLY;
  handle = open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (handle < 0) return error_now();
  if (mode != OpenMode::kWholeFile) return 0;
  int status = fcntl(handle, F_GETFL);
  if (status >= 0 && fcntl(handle, F_SETFL, status & ~O_NONBLOCK) == 0) return 0;
  int error = errno;
  close(handle);
  handle = kNoFile;
  return error;
}

bool disk_is_regular(FileHandle handle) {
  struct stat st;
  return fstat(handle, &st) == 0 && S_ISREG(st.st_mode);
}

bool disk_is_device(FileHandle handle) {
  struct stat st;
  return fstat(handle, &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode));
}

// A FIFO opened without a writer never yet seen polls as not ready (Linux
// reports no hangup before a first writer), so this waits for one, as a
// blocking open does.
int disk_wait_readable(FileHandle handle, int timeout_ms, bool& ready) {
  pollfd p{handle, POLLIN, 0};
  int r = poll(&p, 1, timeout_ms);
  ready = r > 0;
  return r < 0 ? error_now() : 0;
}

int disk_read(FileHandle handle, std::uint8_t* data, std::size_t n, std::size_t& got) {
  ssize_t r = read(handle, data, n);
  got = r > 0 ? static_cast<std::size_t>(r) : 0;
  if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return kWouldBlock;
  return r < 0 ? error_now() : 0;
}

int disk_write(FileHandle handle, const std::uint8_t* data, std::size_t n, std::size_t& put) {
  ssize_t w = write(handle, data, n);
  put = w > 0 ? static_cast<std::size_t>(w) : 0;
  return w < 0 ? error_now() : 0;
}

int disk_rewind(FileHandle handle) { return lseek(handle, 0, SEEK_SET) == 0 ? 0 : errno; }

int disk_length(FileHandle handle, FileLength& length) {
  struct stat st;
  if (fstat(handle, &st) != 0) return errno;
  length = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

int disk_set_length(FileHandle handle, FileLength length) {
  return ftruncate(handle, static_cast<off_t>(length)) == 0 ? 0 : error_now();
}

int disk_sync(FileHandle handle) {
  if (fsync(handle) == 0) return 0;
  // A file that cannot be synced at all (EINVAL, EROFS) already holds what
  // was written; calling that a failure would leave no save that succeeds.
  return errno == EINVAL || errno == EROFS ? 0 : error_now();
}

// Linux frees the descriptor even when close fails, so it is never retried.
int disk_close(FileHandle handle) { return close(handle) == 0 ? 0 : errno; }

int disk_identity(FileHandle handle, FileIdentity& identity) {
  struct stat st;
  if (fstat(handle, &st) != 0) return errno;
  identity = identity_of(st);
  return 0;
}

int disk_path_identity(const char* path, FileIdentity& identity) {
  struct stat st;
  if (stat(path, &st) != 0) return errno;
  identity = identity_of(st);
  return 0;
}

// A descriptor of the lock's own, on the same open file: the lock then
// outlives the closes of the save and the reopens after it. flock's lock
// belongs to the open file, not to the process, so no close of another
// descriptor of the file lets it go. LOCK_NB never waits, so no signal
// cuts it short.
LockResult disk_lock(FileHandle handle, OpenMode mode, FileHandle& lock) {
  int fd = fcntl(handle, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) return LockResult::kNoLocks;
  if (flock(fd, (mode == OpenMode::kReadWrite ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
    lock = fd;
    return LockResult::kLocked;
  }
  bool busy = errno == EWOULDBLOCK;
  close(fd);
  return busy ? LockResult::kBusy : LockResult::kNoLocks;
}
