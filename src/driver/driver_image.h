// KALTO3.COD held whole in memory: its few known fields, the two tables the
// editors change, load and save. Every other byte is written back as read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/driver_file.h"

// Fixed fields; 16-bit ones are little-endian.
constexpr std::size_t kVersionHighAt = 25;  // must hold kVersionByte
constexpr std::uint8_t kVersionByte = 0x31;
constexpr std::size_t kGraphicsOffsetAt = 26;
constexpr std::size_t kPrinterOffsetAt = 28;
constexpr std::size_t kDriverTextAt = 37;  // up to the first '$'

constexpr int kGraphicsItems = 10;
constexpr int kPrinterEntries = 128;  // host codes 0x20..0x9F
constexpr int kFirstHostCode = 0x20;

struct DriverImage {
  ImageByte* bytes = nullptr;
  std::uint16_t size = 0;
  DriverFile file;
};

enum class LoadResult {
  kLoaded,
  kCannotOpen,   // nothing printed: the caller explains
  kNoMemory,     // the rest are reported here
  kShortRead,
  kWrongVersion,
  kTooLarge,
  kTableOutside,
};

LoadResult load_driver_image(DriverImage& image, const char* typed_path, const char* shown_path);

// The identification text: from its fixed place up to the first '$', or to
// the end of the image when there is none.
struct DriverText {
  const ImageByte* bytes;
  std::size_t length;
};
DriverText driver_text(const DriverImage& image);

// Table access. Each table is found through its offset field at every use;
// a read outside the image gives 0 and a write outside it is dropped.
std::uint8_t graphics_code(const DriverImage& image, int item);
void set_graphics_code(DriverImage& image, int item, std::uint8_t code);
std::uint8_t printer_entry(const DriverImage& image, int entry);
void set_printer_entry(DriverImage& image, int entry, std::uint8_t code);

enum class SaveResult {
  kSaved,        // written, flushed to disk and closed
  kWriteFailed,  // reported here; the file was closed after it
  kCloseFailed,  // errno holds the close's error for the caller's report
  kReopenFailed, // reported here
};

// Writes the whole image over the file from its first byte. After a failed
// save, the next one starts again, reopening the file when it was closed.
SaveResult save_driver_image(DriverImage& image);
