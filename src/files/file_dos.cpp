// DOS file calls: each one a handle call of int 21h, its error DOS's
// extended error code. The file is opened under the upper-cased path as
// shown: DOS reads drive letters and "\" itself and ignores case. The image
// and each copy of the file as read are blocks of their own (function 48h),
// outside the program's segment. DOS has no inodes, and no locks without
// SHARE: identities stay unknown and the session goes on without a lock.
#include "files/driver_file.h"

#include <cstring>

#include "dos/dos.h"

// Set by src/dos/com.ld: its address is the number.
extern "C" const char dos_program_paragraphs[];

namespace {

// DOS moves at most 64 KiB less one byte per call.
constexpr std::size_t kMostPerCall = 0xFFF0;

std::uint16_t handle_of(FileHandle fd) { return static_cast<std::uint16_t>(fd); }

std::uint16_t chunk(std::size_t n) {
  return static_cast<std::uint16_t>(n > kMostPerCall ? kMostPerCall : n);
}

template <typename Byte>
std::uint16_t offset_in(const Byte* p) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p));
}

// A buffer's bytes start at offset 1 of its block, since offset 0 would be
// the null pointer: n bytes take n + 1 of the block.
constexpr std::uint16_t kBufferOffset = 1;

std::uint16_t paragraphs_for(std::size_t n) {
  return static_cast<std::uint16_t>((n + kBufferOffset + 15) / 16);
}

// One read or write between the file and offset in segment.
int move(dos::Transfer transfer, FileHandle fd, std::uint16_t segment, std::uint16_t offset,
         std::size_t n, std::size_t& moved) {
  std::uint16_t count;
  int error = dos::transfer_far(transfer, segment, handle_of(fd), offset, chunk(n), count);
  moved = count;
  return error;
}

}  // namespace

const char* disk_driver_path(const char*, const char* shown_path, char (&)[kPathSize]) {
  return shown_path;
}

bool disk_other_case(const char*, int, char (&)[kPathSize]) { return false; }

namespace {

// DOS takes "/" as it takes a backslash.
bool is_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

// "C:" and path, after the current directory of the drive when path is
// relative; leading "." and ".." parts counted as DOS resolves them.
bool disk_path_over_limit(const char* path) {
  std::uint8_t drive = 0;  // the current one
  if (path[0] && path[1] == ':') {
    drive = static_cast<std::uint8_t>((path[0] | 0x20) - 'a' + 1);
    path += 2;
  }
  std::size_t length = 2;
  if (!is_separator(path[0])) {
    char current[64];
    if (dos::current_directory(drive, current) != 0) return false;
    std::size_t here = std::strlen(current);
    for (;;) {
      std::size_t dots = path[0] != '.' ? 0 : path[1] == '.' ? 2 : 1;
      if (dots == 0 || (!is_separator(path[dots]) && path[dots] != '\0')) break;
      path += path[dots] ? dots + 1 : dots;
      if (dots == 2)
        while (here > 0 && current[--here] != '\\') {
        }
    }
    length += 1 + here + (here > 0 ? 1 : 0);
  }
  return length + std::strlen(path) > kDosFullPathLimit;
}

int disk_open(const char* path, OpenMode mode, FileHandle& handle) {
  std::uint16_t h;
  int error = mode == OpenMode::kReadWrite ? dos::open_read_write(path, h)
                                           : dos::open_read_only(path, h);
  handle = error == 0 ? h : kNoFile;
  return error;
}

// DOS has no links or FIFOs, and no device is named KALTO3.
NameKind disk_name_kind(const char* path) {
  std::uint16_t attributes;
  if (dos::attributes(path, attributes) == 0 && (attributes & dos::kDirectory))
    return {NameIs::kDirectory, false};
  return {};
}

// A device (CON, NUL, ...) opens under any directory and extension.
bool disk_is_regular(FileHandle handle) {
  std::uint16_t info;
  return dos::device_info(handle_of(handle), info) == 0 && (info & dos::kIsDevice) == 0;
}

bool disk_is_device(FileHandle handle) {
  std::uint16_t info;
  return dos::device_info(handle_of(handle), info) == 0 && (info & dos::kIsDevice) != 0;
}

// DOS's reads wait by themselves.
int disk_wait_readable(FileHandle, int, bool& ready) {
  ready = true;
  return 0;
}

// Through the segment that each kind of pointer is an offset in. Lines
// typed at the console end at Ctrl-Z, as DOS's own programs (COPY CON)
// take it: what follows it, and any read after it, is the end.
int disk_read(FileHandle handle, std::uint8_t* data, std::size_t n, std::size_t& got) {
  static bool console_ended = false;
  constexpr std::uint16_t kConsole = dos::kIsDevice | dos::kConsoleIn;
  std::uint16_t info = 0;
  bool console = dos::device_info(handle_of(handle), info) == 0 && (info & kConsole) == kConsole;
  got = 0;
  if (console && console_ended) return 0;
  int error = move(dos::Transfer::kRead, handle, dos::own_segment(), offset_in(data), n, got);
  if (const void* end = console ? std::memchr(data, 0x1A, got) : nullptr) {
    got = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - data);
    console_ended = true;
  }
  return error;
}
int disk_read(FileHandle handle, ImageByte* data, std::size_t n, std::size_t& got) {
  return move(dos::Transfer::kRead, handle, dos::image_segment(), offset_in(data), n, got);
}
int disk_read(FileHandle handle, CopyByte* data, std::size_t n, std::size_t& got) {
  return move(dos::Transfer::kRead, handle, dos::copy_segment(), offset_in(data), n, got);
}
int disk_write(FileHandle handle, const std::uint8_t* data, std::size_t n, std::size_t& put) {
  return move(dos::Transfer::kWrite, handle, dos::own_segment(), offset_in(data), n, put);
}
int disk_write(FileHandle handle, const ImageByte* data, std::size_t n, std::size_t& put) {
  return move(dos::Transfer::kWrite, handle, dos::image_segment(), offset_in(data), n, put);
}
int disk_write(FileHandle handle, const CopyByte* data, std::size_t n, std::size_t& put) {
  return move(dos::Transfer::kWrite, handle, dos::copy_segment(), offset_in(data), n, put);
}

int disk_rewind(FileHandle handle) {
  std::uint32_t at;
  return dos::seek(handle_of(handle), 0, dos::Seek::kStart, at);
}

int disk_length(FileHandle handle, FileLength& length) {
  std::uint32_t here, end, back;
  int error = dos::seek(handle_of(handle), 0, dos::Seek::kCurrent, here);
  if (error == 0) error = dos::seek(handle_of(handle), 0, dos::Seek::kEnd, end);
  if (error == 0)
    error = dos::seek(handle_of(handle), static_cast<std::int32_t>(here), dos::Seek::kStart, back);
  if (error == 0) length = end;
  return error;
}

// A write of no bytes (40h with CX = 0) sets the length where the file is.
int disk_set_length(FileHandle handle, FileLength length) {
  std::uint32_t at;
  std::uint16_t count;
  std::int32_t to = static_cast<std::int32_t>(length);
  int error = dos::seek(handle_of(handle), to, dos::Seek::kStart, at);
  if (error == 0) error = dos::write(handle_of(handle), nullptr, 0, count);
  return error;
}

int disk_sync(FileHandle handle) { return dos::commit(handle_of(handle)); }

int disk_close(FileHandle handle) { return dos::close(handle_of(handle)); }

int disk_identity(FileHandle, FileIdentity& identity) {
  identity = FileIdentity{};
  return 0;
}

// Only whether a file is still there: its contents tell the rest.
int disk_path_identity(const char* path, FileIdentity& identity) {
  identity = FileIdentity{};
  std::uint16_t attributes;
  return dos::attributes(path, attributes);
}

// Region locks (5Ch) need SHARE, which a DOS session seldom has loaded.
LockResult disk_lock(FileHandle, OpenMode, FileHandle&) { return LockResult::kNoLocks; }

// The image's block is reached through FS for the whole run.
ImageByte* file_image_buffer(std::size_t n) {
  std::uint16_t segment;
  if (n > 0xFFFF || dos::allocate(paragraphs_for(n), segment) != 0) return nullptr;
  dos::set_image_segment(segment);
  dos::zero_image(kBufferOffset, static_cast<std::uint16_t>(n));
  return reinterpret_cast<ImageByte*>(std::uintptr_t{kBufferOffset});
}

void file_free_image_buffer(const ImageByte* buffer) {
  if (buffer) (void)dos::release(dos::image_segment());
}

// The program's block and two buffers, each block behind DOS's paragraph
// that heads it, as DOS counts the free memory that a program is given.
unsigned file_memory_needed_kib(std::size_t n) {
  auto program = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(dos_program_paragraphs));
  std::uint32_t buffer = paragraphs_for(n);
  return static_cast<unsigned>((program + 1 + 2 * (buffer + 1) + 63) / 64);
}

// A copy's block is the one GS holds from its allocation on, until another
// is allocated or used.
bool file_copy_buffer(std::size_t n, CopyBuffer& copy) {
  std::uint16_t segment;
  if (n > 0xFFFF || dos::allocate(paragraphs_for(n), segment) != 0) return false;
  copy.bytes = reinterpret_cast<CopyByte*>(std::uintptr_t{kBufferOffset});
  copy.block = segment;
  dos::set_copy_segment(segment);
  return true;
}

void file_free_copy_buffer(CopyBuffer& copy) {
  if (copy.bytes) (void)dos::release(copy.block);
  copy = CopyBuffer{};
}

void file_use_copy_buffer(const CopyBuffer& copy) { dos::set_copy_segment(copy.block); }
