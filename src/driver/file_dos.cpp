// DOS file services: each one a handle call of int 21h, its error DOS's
// extended error code. The file is opened under the upper-cased path as
// shown: DOS reads drive letters and "\" itself and ignores case. The image
// and the copy of the file as read are blocks of their own (function 48h),
// outside the program's segment. DOS has no inodes, and no locks without
// SHARE: identities stay unknown and the session goes on without a lock.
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

template <typename Byte>
std::uint16_t offset_in(const Byte* p) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p));
}

int open_rw(DriverFile& file, const char* path) {
  std::uint16_t handle;
  if (!dos::open_read_write(path, handle)) return errno;
  file.fd = handle;
  return 0;
}

// Reads n bytes into segment at offset, fewer only at the end of the file.
int read_into(DriverFile& file, std::uint16_t segment, std::uint16_t offset, std::size_t n,
              std::size_t& got) {
  got = 0;
  while (got < n) {
    std::uint16_t count;
    if (!dos::read_far(segment, handle_of(file.fd), static_cast<std::uint16_t>(offset + got),
                       chunk(n - got), count))
      return errno;
    if (count == 0) break;
    got += count;
  }
  return 0;
}

int write_from(DriverFile& file, std::uint16_t segment, std::uint16_t offset, std::size_t n,
               std::size_t& put) {
  put = 0;
  while (put < n) {
    std::uint16_t count;
    if (!dos::write_far(segment, handle_of(file.fd), static_cast<std::uint16_t>(offset + put),
                        chunk(n - put), count))
      return errno;
    if (count == 0) return kDiskFull;
    put += count;
  }
  return 0;
}

std::uint16_t own_segment() {
  std::uint16_t ds;
  asm("mov %%ds, %0" : "=r"(ds));
  return ds;
}

std::uint16_t image_segment = 0;

// The copies of the file as read: at most two live at once (a save reads
// the file again into a new one before it frees the old). GS reaches the
// newest. Each has its own offset in GS, so a free tells them apart: the
// second lies a paragraph further from GS's base, one more paragraph less
// of room.
struct CopyBlock {
  std::uint16_t segment = 0;  // 0: free
};
CopyBlock copies[2];
constexpr std::uint16_t kCopyOffset[2] = {1, 17};

}  // namespace

int file_open(DriverFile& file, const char*, const char* shown_path) {
  if (int error = open_rw(file, shown_path)) return error;
  keep_opened_path(file, shown_path);
  return 0;
}

int file_reopen(DriverFile& file) {
  if (file.fd >= 0) return 0;
  return open_rw(file, file.opened_path);
}

bool file_is_open(const DriverFile& file) { return file.fd >= 0; }

// Region locks (5Ch) need SHARE, which a DOS session seldom has loaded.
LockResult file_lock(DriverFile&) { return LockResult::kNoLocks; }

int file_identity(const DriverFile&, FileIdentity& identity) {
  identity = FileIdentity{};
  return 0;
}

// Only whether a file is still there: its contents tell the rest.
int file_path_identity(const DriverFile& file, FileIdentity& identity) {
  identity = FileIdentity{};
  return dos::exists(file.opened_path) ? 0 : errno;
}

int file_length(const DriverFile& file, FileLength& length) {
  std::uint32_t here, end, back;
  if (!dos::seek(handle_of(file.fd), 0, dos::Seek::kCurrent, here) ||
      !dos::seek(handle_of(file.fd), 0, dos::Seek::kEnd, end) ||
      !dos::seek(handle_of(file.fd), static_cast<std::int32_t>(here), dos::Seek::kStart, back))
    return errno;
  length = end;
  return 0;
}

ImageByte* file_image_buffer(std::size_t n) {
  // One byte more: the image starts at offset 1, since offset 0 would be
  // the null pointer. 64 KiB less one byte still fits the segment.
  std::uint16_t segment;
  if (n > 0xFFFF || !dos::allocate(static_cast<std::uint16_t>((n + 1 + 15) / 16), segment))
    return nullptr;
  image_segment = segment;
  dos::set_image_segment(segment);
  auto* image = reinterpret_cast<ImageByte*>(std::uintptr_t{1});
  for (std::size_t i = 0; i < n; ++i) image[i] = 0;
  return image;
}

void file_free_image_buffer(const ImageByte* buffer) {
  if (!buffer) return;
  (void)dos::release(image_segment);
  image_segment = 0;
}

CopyByte* file_copy_buffer(std::size_t n) {
  int slot = copies[0].segment == 0 ? 0 : copies[1].segment == 0 ? 1 : -1;
  if (slot < 0) return nullptr;
  std::uint16_t offset = kCopyOffset[slot];
  std::uint16_t segment;
  if (n > 0x10000u - offset ||
      !dos::allocate(static_cast<std::uint16_t>((n + 1 + 15) / 16), segment))
    return nullptr;
  copies[slot].segment = segment;
  dos::set_copy_segment(static_cast<std::uint16_t>(segment - slot));
  return reinterpret_cast<CopyByte*>(std::uintptr_t{offset});
}

void file_free_copy_buffer(const CopyByte* buffer) {
  if (!buffer) return;
  int slot = offset_in(buffer) == kCopyOffset[0] ? 0 : 1;
  (void)dos::release(copies[slot].segment);
  copies[slot].segment = 0;
  // The other copy, if any, is the one reachable now.
  int other = 1 - slot;
  if (copies[other].segment != 0)
    dos::set_copy_segment(static_cast<std::uint16_t>(copies[other].segment - other));
}

int file_read(DriverFile& file, ImageByte* data, std::size_t n, std::size_t& got) {
  return read_into(file, image_segment, offset_in(data), n, got);
}

int file_rewind(DriverFile& file) {
  std::uint32_t at;
  return dos::seek(handle_of(file.fd), 0, dos::Seek::kStart, at) ? 0 : errno;
}

int file_write(DriverFile& file, const ImageByte* data, std::size_t n, std::size_t& put) {
  return write_from(file, image_segment, offset_in(data), n, put);
}

int file_read_data(DriverFile& file, std::uint8_t* data, std::size_t n, std::size_t& got) {
  return read_into(file, own_segment(), offset_in(data), n, got);
}

// Through the newest copy's segment, as GS has it.
int file_read_copy(DriverFile& file, CopyByte* data, std::size_t n, std::size_t& got) {
  int slot = offset_in(data) == kCopyOffset[0] ? 0 : 1;
  return read_into(file, static_cast<std::uint16_t>(copies[slot].segment - slot), offset_in(data),
                   n, got);
}

int file_write_copy(DriverFile& file, const CopyByte* data, std::size_t n, std::size_t& put) {
  int slot = offset_in(data) == kCopyOffset[0] ? 0 : 1;
  return write_from(file, static_cast<std::uint16_t>(copies[slot].segment - slot),
                    offset_in(data), n, put);
}

// A write of no bytes (40h with CX = 0) sets the length where the file is.
int file_set_length(DriverFile& file, FileLength length) {
  std::uint32_t at;
  std::uint16_t count;
  if (!dos::seek(handle_of(file.fd), static_cast<std::int32_t>(length), dos::Seek::kStart, at) ||
      !dos::write(handle_of(file.fd), nullptr, 0, count))
    return errno;
  return 0;
}

int file_sync(DriverFile& file) { return dos::commit(handle_of(file.fd)) ? 0 : errno; }

int file_close(DriverFile& file) {
  int fd = file.fd;
  file.fd = -1;
  if (fd < 0) return EBADF;
  return dos::close(handle_of(fd)) ? 0 : errno;
}

void file_release(DriverFile& file) { (void)file_close(file); }

int file_open_read(DriverFile& file, const char* path) {
  std::uint16_t handle;
  if (!dos::open_read_only(path, handle)) return errno;
  file.fd = handle;
  keep_opened_path(file, path);
  return 0;
}
