// POSIX calls for --output FILE. A symbolic link is followed, as "> FILE"
// follows it: the new file goes beside the file it names, and takes that
// file's place, so the link stays a link. A link that leads to no file yet
// has its file made by open itself, through the link, so that the kernel's
// rules for links in sticky directories hold as they hold for "> FILE".
#include "files/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

int error_now() { return errno == EINTR ? kInterrupted : errno; }

// The directory a path's last name stands in.
std::string directory_of(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Where path leads: the file a link names, else path itself.
std::string resolved(const char* path) {
  struct stat st;
  if (lstat(path, &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = realpath(path, nullptr);
  if (!real) return path;
  std::string named = real;
  free(real);
  return named;
}

// The last name a chain of links reaches, whether or not a file is there.
void final_name(const char* path, char (&name)[kPathSize]) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    char target[kPathSize];
    ssize_t n = readlink(at.c_str(), target, sizeof target - 1);
    if (n <= 0) break;
    target[n] = '\0';
    if (target[0] == '/') {
      at = target;
    } else {
      std::string::size_type slash = at.rfind('/');
      at = (slash == std::string::npos ? std::string() : at.substr(0, slash + 1)) + target;
    }
  }
  std::size_t n = at.size() < kPathSize ? at.size() : kPathSize - 1;
  std::memcpy(name, at.c_str(), n);
  name[n] = '\0';
}

// Whether a missing path's directory is /dev or below it, where a file of
// one's own is never meant.
bool under_dev(const char* path) {
  char* real = realpath(directory_of(path).c_str(), nullptr);
  if (!real) return false;
  bool dev = std::strcmp(real, "/dev") == 0 || std::strncmp(real, "/dev/", 5) == 0;
  free(real);
  return dev;
}

// The new file that a signal removes before the run ends by it.
const char* volatile guarded = nullptr;
constexpr int kGuardedSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction before[3];
bool installed = false;

void on_ending_signal(int sig) {
  const char* temp = guarded;
  if (temp) (void)unlink(temp);  // unlink is safe in a handler
  for (std::size_t i = 0; i < 3; ++i) {
    if (kGuardedSignals[i] != sig) continue;
    // The handler there before (the terminal's) ends the run, else the
    // default action does once this one returns.
    (void)sigaction(sig, &before[i], nullptr);
    if (before[i].sa_handler != SIG_DFL && before[i].sa_handler != SIG_IGN &&
        !(before[i].sa_flags & SA_SIGINFO)) {
      before[i].sa_handler(sig);
      return;
    }
  }
  (void)signal(sig, SIG_DFL);
  (void)raise(sig);
}

}  // namespace

int output_examine(const char* path, OutputTarget& target) {
  target = OutputTarget{};
  final_name(path, target.final_name);
  struct stat st;
  if (stat(path, &st) != 0) {
    if (errno != ENOENT) return errno;
    struct stat link {};
    // A link that leads nowhere names a file for open to make there.
    target.in_place = lstat(path, &link) == 0 && S_ISLNK(link.st_mode);
    target.no_device = under_dev(path) || under_dev(target.final_name);
    return 0;
  }
  target.identity = {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  target.kind = S_ISDIR(st.st_mode)   ? OutputKind::kDirectory
                : S_ISREG(st.st_mode) ? OutputKind::kRegular
                                      : OutputKind::kDevice;
  target.in_place = target.kind == OutputKind::kRegular && (st.st_nlink > 1 || st.st_uid != geteuid());
  return 0;
}

int output_open_file(const char* path, bool create, FileHandle& handle) {
  // O_NONBLOCK: a FIFO put there since never holds the run up.
  int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0);
  handle = open(path, flags, 0666);
  if (handle < 0) return error_now();
  struct stat st;
  int error = fstat(handle, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
  if (error) {
    (void)close(handle);
    handle = kNoFile;
    return error;
  }
  (void)fcntl(handle, F_SETFL, fcntl(handle, F_GETFL) & ~O_NONBLOCK);
  return 0;
}

int output_create_beside(const char* path, FileHandle& handle, char (&temp)[kPathSize]) {
  std::string name = resolved(path) + ".XXXXXX";
  if (name.size() >= kPathSize) return ENAMETOOLONG;
  std::memcpy(temp, name.c_str(), name.size() + 1);
  handle = mkostemp(temp, O_CLOEXEC);
  if (handle < 0) {
    temp[0] = '\0';
    return error_now();
  }
  // mkostemp makes it 0600: give it FILE's permissions and group, or a new
  // file's permissions.
  struct stat st, made;
  int error = 0;
  if (stat(path, &st) == 0) {
    bool regroup = fstat(handle, &made) == 0 && made.st_gid != st.st_gid;
    if ((regroup && fchown(handle, static_cast<uid_t>(-1), st.st_gid) != 0) || fchmod(handle, st.st_mode & 07777) != 0)
      error = errno;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    (void)fchmod(handle, 0666 & ~mask);
  }
  if (error) {
    (void)close(handle);
    (void)unlink(temp);
    handle = kNoFile;
    temp[0] = '\0';
  }
  return error;
}

int output_create_buffer(const char*, FileHandle& handle, char (&temp)[kPathSize]) {
  temp[0] = '\0';
  const char* dir = getenv("TMPDIR");
  std::string name = std::string(dir && dir[0] ? dir : "/tmp") + "/kaltomod.XXXXXX";
  if (name.size() >= kPathSize) return ENAMETOOLONG;
  char room[kPathSize] = {};
  std::memcpy(room, name.c_str(), name.size() + 1);
  handle = mkostemp(room, O_CLOEXEC);
  if (handle < 0) return error_now();
  // Nameless from the start: nothing of it is left by any end of the run.
  (void)unlink(room);
  return 0;
}

int output_open_device(const char* path, const OutputTarget&, FileHandle& handle) {
  handle = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  return handle < 0 ? error_now() : 0;
}

int output_redirect(FileHandle handle, FileHandle& saved) {
  saved = fcntl(1, F_DUPFD_CLOEXEC, 3);
  if (saved < 0) return errno;
  if (dup2(handle, 1) < 0) {
    int error = errno;
    close(saved);
    return error;
  }
  return 0;
}

void output_restore(FileHandle saved) {
  (void)dup2(saved, 1);
  (void)close(saved);
}

int output_replace(const char* temp, const char* path) {
  std::string target = resolved(path);
  if (rename(temp, target.c_str()) != 0) return errno;
  // The new name on the disk too, as the new file's bytes already are.
  int fd = open(directory_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    (void)fsync(fd);
    (void)close(fd);
  }
  return 0;
}

void output_remove(const char* temp) { (void)unlink(temp); }

void output_guard(const char* temp) {
  guarded = temp;
  if (temp && !installed) {
    installed = true;
    for (std::size_t i = 0; i < 3; ++i) {
      (void)sigaction(kGuardedSignals[i], nullptr, &before[i]);
      // A signal ignored by whoever started the run (nohup) stays so.
      if (before[i].sa_handler == SIG_IGN) continue;
      struct sigaction action {};
      action.sa_handler = on_ending_signal;
      sigemptyset(&action.sa_mask);
      for (int other : kGuardedSignals) sigaddset(&action.sa_mask, other);
      action.sa_flags = SA_RESTART;
      (void)sigaction(kGuardedSignals[i], &action, nullptr);
    }
  } else if (!temp && installed) {
    installed = false;
    for (std::size_t i = 0; i < 3; ++i) (void)sigaction(kGuardedSignals[i], &before[i], nullptr);
  }
}
