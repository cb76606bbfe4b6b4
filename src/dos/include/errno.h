// On DOS errno holds a DOS extended error code (function 59h), so that
// strerror gives DOS's own words; the two names the core sets are DOS's codes.
#pragma once

extern "C" int errno;

#define EBADF 0x06   // invalid handle
#define ENOMEM 0x08  // insufficient memory
