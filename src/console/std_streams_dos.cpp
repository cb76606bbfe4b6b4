// DOS hands a program handles 0 to 2 open, but a parent may have closed
// one: NUL opened then takes the lowest free handle, which is that one.
#include "console/std_streams.h"

#include "dos/dos.h"

bool standard_stream_closed(int fd) {
  std::uint16_t info = 0;
  return dos::device_info(static_cast<std::uint16_t>(fd), info) != 0;
}

void open_null_as(int, bool for_writing) {
  std::uint16_t handle = 0;
  if (for_writing) (void)dos::open_write_only("NUL", handle);
  else (void)dos::open_read_only("NUL", handle);
}
