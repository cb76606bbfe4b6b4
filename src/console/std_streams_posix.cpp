#include "console/std_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

bool standard_stream_closed(int fd) { return fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

void open_null_as(int fd, bool for_writing) {
  // The lowest free number is this one: the ones below are open.
  int null = open("/dev/null", for_writing ? O_WRONLY : O_RDONLY);
  if (null >= 0 && null != fd) {
    (void)dup2(null, fd);
    (void)close(null);
  }
}
