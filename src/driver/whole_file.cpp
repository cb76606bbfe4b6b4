#include "driver/whole_file.h"

#include "driver/file_io.h"

WholeFile file_read_whole(const char* path, std::uint8_t* data, std::size_t cap, std::size_t& n,
                          int& error) {
  n = 0;
  DriverFile file;
  if (!path)
    file.handle = 0;  // standard input's number on every platform
  else if ((error = file_open_read(file, path)) != 0)
    return error == kDeviceFile ? WholeFile::kDevice : WholeFile::kCannotOpen;
  error = file_read(file, data, cap, n);
  // One byte beyond cap tells a file that does not fit.
  std::uint8_t extra = 0;
  std::size_t more = 0;
  if (error == 0) error = file_read(file, &extra, 1, more);
  if (path) (void)file_close(file);  // opened for reading only: nothing to lose
  if (error != 0) return WholeFile::kReadFailed;
  return more > 0 ? WholeFile::kTooLarge : WholeFile::kRead;
}
