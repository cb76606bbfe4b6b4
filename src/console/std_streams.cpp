#include "console/std_streams.h"

void guard_standard_streams() {
  // In order, so that the streams below each one are open by then.
  for (int fd = 0; fd <= 2; ++fd)
    if (standard_stream_closed(fd)) open_null_as(fd, fd == 0);
}
