// On DOS errno holds a DOS extended error code (function 59h), so that
// strerror gives DOS's own words; the names the core sets are DOS's codes.
#pragma once

extern "C" int errno;

#define EBADF 0x06   // invalid handle
#define ENOMEM 0x08  // insufficient memory
#define EIO 0x1E     // read fault
#define EFBIG 0x08   // too large to be held: insufficient memory
#define ENOSPC 0x27  // insufficient disk space
