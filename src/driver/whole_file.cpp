#include "driver/whole_file.h"

#include <cerrno>

#include "driver/driver_file.h"

WholeFile file_read_whole(const char* path, std::uint8_t* data, std::size_t cap, std::size_t& n) {
  n = 0;
  DriverFile file;
  if (!file_open_read(file, path)) return WholeFile::kCannotOpen;
  n = file_read_data(file, data, cap);
  // One byte beyond cap tells a file that does not fit.
  std::uint8_t extra = 0;
  WholeFile result = errno != 0                    ? WholeFile::kReadFailed
                     : file_read_data(file, &extra, 1) ? WholeFile::kTooLarge
                     : errno != 0                 ? WholeFile::kReadFailed
                                                  : WholeFile::kRead;
  int error = errno;
  (void)file_close(file);  // opened for reading only: nothing to lose
  errno = result == WholeFile::kReadFailed ? error : 0;
  return result;
}
