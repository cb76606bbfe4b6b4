// On DOS an error value is a DOS extended error code (function 59h), so
// that strerror gives DOS's own words; the names the core uses are DOS's
// codes. Each DOS call returns its error (dos.h): there is no errno.
#pragma once

#define ENOENT 0x02  // file not found
#define EBADF 0x06   // invalid handle
#define ENOMEM 0x08  // insufficient memory
#define EIO 0x1E     // read fault
#define EFBIG 0x08   // too large to be held: insufficient memory
#define ENOSPC 0x27  // insufficient disk space
