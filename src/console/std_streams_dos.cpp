// DOS hands a program handles 0 to 2 open, but a parent may have closed
// one: each closed one is opened on NUL, which takes the lowest free handle.
#include "console/std_streams.h"

#include "dos/dos.h"

void guard_standard_streams() {
  for (std::uint16_t handle = dos::kStdin; handle <= dos::kStderr; ++handle) {
    std::uint16_t info = 0, got = 0;
    if (dos::device_info(handle, info) == 0) continue;
    if (handle == dos::kStdin) (void)dos::open_write_only("NUL", got);
    else (void)dos::open_read_only("NUL", got);
  }
}
