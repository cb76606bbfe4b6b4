// The image and the copies of the file as read where they are ordinary
// memory (every build but DOS's): the heap.
#include <new>

#include "files/driver_file.h"

ImageByte* file_image_buffer(std::size_t n) { return new (std::nothrow) std::uint8_t[n ? n : 1]{}; }
void file_free_image_buffer(const ImageByte* buffer) { delete[] buffer; }
unsigned file_memory_needed_kib(std::size_t) { return 0; }

bool file_copy_buffer(std::size_t n, CopyBuffer& copy) {
  copy.bytes = new (std::nothrow) std::uint8_t[n ? n : 1];
  return copy.bytes != nullptr;
}

void file_free_copy_buffer(CopyBuffer& copy) {
  delete[] copy.bytes;
  copy = CopyBuffer{};
}

// Every copy is reached by its pointer alone.
void file_use_copy_buffer(const CopyBuffer&) {}
