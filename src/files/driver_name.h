// The driver file's name in a path, for what must never be taken for
// another file (--output) and for a directory argument that names it.
#pragma once

// Whether a path's last part is the driver file's name, in any case.
bool is_driver_name(const char* path);
