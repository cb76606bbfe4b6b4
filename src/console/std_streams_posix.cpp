#include "console/std_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

void guard_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one: the ones below are open.
    int null = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (null >= 0 && null != fd) {
      (void)dup2(null, fd);
      (void)close(null);
    }
  }
}
