#include "console/std_streams.h"

#include <fcntl.h>
#include <io.h>

void guard_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    // -1: no handle behind the descriptor; -2: a stream with no console.
    if (_get_osfhandle(fd) != -1) continue;
    int null = _open("NUL", (fd == 0 ? _O_WRONLY : _O_RDONLY) | _O_BINARY);
    if (null >= 0 && null != fd) {
      (void)_dup2(null, fd);
      (void)_close(null);
    }
  }
}
