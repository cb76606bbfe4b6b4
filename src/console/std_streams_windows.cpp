#include "console/std_streams.h"

#include <fcntl.h>
#include <io.h>

// -1: no handle behind the descriptor; -2: a stream with no console.
bool standard_stream_closed(int fd) { return _get_osfhandle(fd) == -1; }

void open_null_as(int fd, bool for_writing) {
  int null = _open("NUL", (for_writing ? _O_WRONLY : _O_RDONLY) | _O_BINARY);
  if (null >= 0 && null != fd) {
    (void)_dup2(null, fd);
    (void)_close(null);
  }
}
