// POSIX calls for --output FILE. A symbolic link is followed, as "> FILE"
// follows it: the new file goes beside the file it names, and takes that
// file's place, so the link stays a link.
#include "files/output_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

int error_now() { return errno == EINTR ? kInterrupted : errno; }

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

}  // namespace

int output_examine(const char* path, OutputKind& kind, FileIdentity& identity) {
  identity = FileIdentity{};
  struct stat st;
  if (stat(path, &st) != 0) {
    kind = OutputKind::kMissing;
    // A dangling link names a file yet to be made; anything else is a failure.
    return errno == ENOENT ? 0 : errno;
  }
  identity = {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  kind = S_ISDIR(st.st_mode)   ? OutputKind::kDirectory
         : S_ISREG(st.st_mode) ? OutputKind::kRegular
                               : OutputKind::kDevice;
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
  // mkostemp makes it 0600: give it FILE's permissions, or a new file's.
  struct stat st;
  mode_t mode;
  if (stat(path, &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  (void)fchmod(handle, mode);
  return 0;
}

int output_open_device(const char* path, FileHandle& handle) {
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
  return rename(temp, resolved(path).c_str()) == 0 ? 0 : errno;
}

void output_remove(const char* temp) { (void)unlink(temp); }
