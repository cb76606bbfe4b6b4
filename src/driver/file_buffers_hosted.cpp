// The image and the copy of the file as read where they are ordinary memory
// (every build but DOS's): the heap, and the plain reads and writes.
#include <new>

#include "driver/driver_file.h"

ImageByte* file_image_buffer(std::size_t n) { return new (std::nothrow) std::uint8_t[n ? n : 1]{}; }
CopyByte* file_copy_buffer(std::size_t n) { return new (std::nothrow) std::uint8_t[n ? n : 1]; }
void file_free_image_buffer(const ImageByte* buffer) { delete[] buffer; }
void file_free_copy_buffer(const CopyByte* buffer) { delete[] buffer; }

int file_read_data(DriverFile& file, std::uint8_t* data, std::size_t n, std::size_t& got) {
  return file_read(file, data, n, got);
}
int file_read_copy(DriverFile& file, CopyByte* data, std::size_t n, std::size_t& got) {
  return file_read(file, data, n, got);
}
int file_write_copy(DriverFile& file, const CopyByte* data, std::size_t n, std::size_t& put) {
  return file_write(file, data, n, put);
}
