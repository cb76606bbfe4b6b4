// The platform's file services for the driver file. Each call sets errno to
// 0 before it starts, so a failure's errno is its own and a success leaves 0.
#pragma once

#include <cstddef>
#include <cstdint>
#ifndef KALTOMOD_DOS
#include <new>
#endif

// Room for the driver file's path, terminator included: the 74 bytes that
// DOS programs kept for it under DOS, enough for any usable path elsewhere.
#ifdef KALTOMOD_DOS
constexpr std::size_t kPathSize = 74;
#else
constexpr std::size_t kPathSize = 4096;
#endif

struct DriverFile {
  int fd = -1;
  char opened_path[kPathSize] = {};  // what was opened, for reopening after a failed save
};

// Keeps path as the one opened; the paths built never need more room.
inline void keep_opened_path(DriverFile& file, const char* path) {
  std::size_t n = 0;
  for (; path[n] && n + 1 < kPathSize; ++n) file.opened_path[n] = path[n];
  file.opened_path[n] = '\0';
}

// A byte of the driver image. On DOS the image lies outside the program's
// own 64 KiB segment, and its bytes are reached through FS.
#ifdef KALTOMOD_DOS
using ImageByte = std::uint8_t __attribute__((address_space(257)));
// A zeroed buffer of n bytes for the image, for the whole run; null when
// memory is short.
ImageByte* file_image_buffer(std::size_t n);
#else
using ImageByte = std::uint8_t;
inline ImageByte* file_image_buffer(std::size_t n) {
  return new (std::nothrow) std::uint8_t[n ? n : 1]{};
}
#endif

// Opens the driver file read-write, never creating or truncating it.
// typed_path is the path as built from the command line, shown_path the same
// upper-cased; each platform opens the one its file system expects.
bool file_open(DriverFile& file, const char* typed_path, const char* shown_path);
// Opens the same file again after it was closed.
bool file_reopen(DriverFile& file);
bool file_is_open(const DriverFile& file);
// The file's length, without moving its position.
bool file_length(const DriverFile& file, std::uint64_t& length);
// Reads up to n bytes from the current position; returns how many arrived.
std::size_t file_read(DriverFile& file, ImageByte* data, std::size_t n);
bool file_rewind(DriverFile& file);
// Writes n bytes, retrying short writes; returns how many were written.
std::size_t file_write(DriverFile& file, const ImageByte* data, std::size_t n);
// Makes the written bytes durable.
bool file_sync(DriverFile& file);
// Closes the file; it is closed afterwards even when this fails.
bool file_close(DriverFile& file);

// Opens another file, for reading only: a table file for --apply. The path
// is used as given, with no mapping.
bool file_open_read(DriverFile& file, const char* path);
// Reads up to n bytes of such a file into the program's own memory.
#ifdef KALTOMOD_DOS
std::size_t file_read_data(DriverFile& file, std::uint8_t* data, std::size_t n);
#else
inline std::size_t file_read_data(DriverFile& file, std::uint8_t* data, std::size_t n) {
  return file_read(file, data, n);
}
#endif
