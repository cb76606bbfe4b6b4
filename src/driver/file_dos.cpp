// DOS file services: each one a handle call of int 21h. The file is opened
// under the upper-cased path as shown: DOS reads drive letters and "\"
// itself and ignores case. errno holds DOS's extended error code. The image
// is a block of its own (function 48h), outside the program's segment.
#include "driver/driver_file.h"

#include <cerrno>

#include "dos/dos.h"

namespace {

// DOS moves at most 64 KiB less one byte per call.
constexpr std::size_t kMostPerCall = 0xFFF0;
// A write that moved nothing without an error: the disk is full.
constexpr int kDiskFull = 0x27;

std::uint16_t handle_of(int fd) { return static_cast<std::uint16_t>(fd); }

std::uint16_t chunk(std::size_t n) {
  return static_cast<std::uint16_t>(n > kMostPerCall ? kMostPerCall : n);
}

std::uint16_t offset_in_image(const ImageByte* p) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p));
}

bool open_rw(DriverFile& file, const char* path) {
  std::uint16_t handle;
  if (!dos::open_read_write(path, handle)) return false;
  file.fd = handle;
  return true;
}

}  // namespace

bool file_open(DriverFile& file, const char*, const char* shown_path) {
  if (!open_rw(file, shown_path)) return false;
  keep_opened_path(file, shown_path);
  return true;
}

bool file_reopen(DriverFile& file) {
  errno = 0;
  if (file.fd >= 0) return true;
  return open_rw(file, file.opened_path);
}

bool file_is_open(const DriverFile& file) { return file.fd >= 0; }

bool file_length(const DriverFile& file, std::uint64_t& length) {
  std::uint32_t here, end, back;
  if (!dos::seek(handle_of(file.fd), 0, dos::Seek::kCurrent, here) ||
      !dos::seek(handle_of(file.fd), 0, dos::Seek::kEnd, end) ||
      !dos::seek(handle_of(file.fd), static_cast<std::int32_t>(here), dos::Seek::kStart, back))
    return false;
  length = end;
  return true;
}

ImageByte* file_image_buffer(std::size_t n) {
  // One byte more: the image starts at offset 1, since offset 0 would be
  // the null pointer. 64 KiB less one byte still fits the segment.
  std::uint16_t segment;
  if (n > 0xFFFF || !dos::allocate(static_cast<std::uint16_t>((n + 1 + 15) / 16), segment))
    return nullptr;
  dos::set_image_segment(segment);
  auto* image = reinterpret_cast<ImageByte*>(std::uintptr_t{1});
  for (std::size_t i = 0; i < n; ++i) image[i] = 0;
  return image;
}

std::size_t file_read(DriverFile& file, ImageByte* data, std::size_t n) {
  errno = 0;
  std::size_t done = 0;
  while (done < n) {
    std::uint16_t got;
    if (!dos::read_image(handle_of(file.fd), offset_in_image(data + done), chunk(n - done), got) ||
        got == 0)
      break;
    done += got;
  }
  return done;
}

bool file_rewind(DriverFile& file) {
  std::uint32_t at;
  return dos::seek(handle_of(file.fd), 0, dos::Seek::kStart, at);
}

std::size_t file_write(DriverFile& file, const ImageByte* data, std::size_t n) {
  errno = 0;
  std::size_t done = 0;
  while (done < n) {
    std::uint16_t put;
    if (!dos::write_image(handle_of(file.fd), offset_in_image(data + done), chunk(n - done), put))
      break;
    if (put == 0) {
      errno = kDiskFull;
      break;
    }
    done += put;
  }
  return done;
}

bool file_sync(DriverFile& file) { return dos::commit(handle_of(file.fd)); }

bool file_close(DriverFile& file) {
  errno = 0;
  int fd = file.fd;
  file.fd = -1;
  if (fd < 0) {
    errno = EBADF;
    return false;
  }
  return dos::close(static_cast<std::uint16_t>(fd));
}

bool file_open_read(DriverFile& file, const char* path) {
  std::uint16_t handle;
  if (!dos::open_read_only(path, handle)) return false;
  file.fd = handle;
  keep_opened_path(file, path);
  return true;
}

std::size_t file_read_data(DriverFile& file, std::uint8_t* data, std::size_t n) {
  errno = 0;
  std::size_t done = 0;
  while (done < n) {
    std::uint16_t got;
    if (!dos::read(handle_of(file.fd), data + done, chunk(n - done), got) || got == 0) break;
    done += got;
  }
  return done;
}
