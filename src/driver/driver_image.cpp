#include "driver/driver_image.h"

#include <cerrno>

#include "console/console.h"

namespace {

constexpr FileLength kMaxSize = 0xFFFF;

// Where element k of the table whose offset sits at field_at lies, if that
// lies inside the image.
bool table_place(const DriverImage& image, std::size_t field_at, int count, int k,
                 std::size_t& at) {
  if (k < 0 || k >= count || field_at + 1 >= image.size) return false;
  std::size_t offset = image.bytes[field_at] | (image.bytes[field_at + 1] << 8);
  at = offset + static_cast<std::size_t>(k);
  return at < image.size;
}

bool table_inside(const DriverImage& image, std::size_t field_at, int count) {
  std::size_t first, last;
  return table_place(image, field_at, count, 0, first) &&
         table_place(image, field_at, count, count - 1, last);
}

std::uint8_t table_byte(const DriverImage& image, std::size_t field_at, int count, int k) {
  std::size_t at;
  return table_place(image, field_at, count, k, at) ? image.bytes[at] : 0;
}

void set_table_byte(DriverImage& image, std::size_t field_at, int count, int k, std::uint8_t value) {
  std::size_t at;
  if (table_place(image, field_at, count, k, at)) image.bytes[at] = value;
}

}  // namespace

LoadResult load_driver_image(DriverImage& image, const char* typed_path, const char* shown_path) {
  if (file_open(image.file, typed_path, shown_path) != 0) return LoadResult::kCannotOpen;
  // Locked before the read, so that no other session's save is read half done.
  if (file_lock(image.file) == LockResult::kBusy) {
    report_error("KALTO3.COD is open in another kaltomod session; end that one first", 0);
    return LoadResult::kLocked;
  }
  // Without an identity only the contents tell a changed file.
  if (file_identity(image.file, image.identity) != 0) image.identity = FileIdentity{};

  FileLength length = 0;
  if (int error = file_length(image.file, length)) {
    report_error("Insufficient memory", error);
    return LoadResult::kNoMemory;
  }
  // The size field is 16 bits: a larger file could never be written back whole.
  if (length > kMaxSize) {
    report_error("KALTO3.COD is too large: a driver file is smaller than 64 KiB", 0);
    return LoadResult::kTooLarge;
  }
  image.size = static_cast<std::uint16_t>(length);

  image.bytes = file_image_buffer(image.size);
  image.read_bytes = file_copy_buffer(image.size);
  if (!image.bytes || !image.read_bytes) {
    report_error("Insufficient memory", ENOMEM);
    return LoadResult::kNoMemory;
  }

  std::size_t got = 0;
  int error = file_read(image.file, image.bytes, image.size, got);
  if (got != image.size) {
    report_error("Error reading KALTO3.COD\n", error);
    return LoadResult::kShortRead;
  }
  for (std::size_t i = 0; i < image.size; ++i) image.read_bytes[i] = image.bytes[i];
  image.read_size = image.size;
  image.read_held = true;

  if (image.size <= kVersionHighAt || image.bytes[kVersionHighAt] != kVersionByte) {
    report_error("KALTO3.COD must be Version 3.01.xx", 0);
    return LoadResult::kWrongVersion;
  }

  if (!table_inside(image, kGraphicsOffsetAt, kGraphicsItems)) {
    report_error("KALTO3.COD is damaged: its screen graphics table lies outside the file", 0);
    return LoadResult::kTableOutside;
  }
  if (!table_inside(image, kPrinterOffsetAt, kPrinterEntries)) {
    report_error("KALTO3.COD is damaged: its printer character map lies outside the file", 0);
    return LoadResult::kTableOutside;
  }
  return LoadResult::kLoaded;
}

void free_driver_image(DriverImage& image) {
  file_release(image.file);
  file_free_image_buffer(image.bytes);
  file_free_copy_buffer(image.read_bytes);
  image.bytes = nullptr;
  image.read_bytes = nullptr;
  image.size = 0;
  image.read_size = 0;
  image.read_held = false;
}

DriverText driver_text(const DriverImage& image) {
  if (image.size <= kDriverTextAt) return {image.bytes, 0};
  const ImageByte* start = image.bytes + kDriverTextAt;
  std::size_t length = 0;
  while (kDriverTextAt + length < image.size && start[length] != '$') ++length;
  return {start, length};
}

std::uint8_t graphics_code(const DriverImage& image, int item) {
  return table_byte(image, kGraphicsOffsetAt, kGraphicsItems, item);
}

void set_graphics_code(DriverImage& image, int item, std::uint8_t code) {
  set_table_byte(image, kGraphicsOffsetAt, kGraphicsItems, item, code);
}

std::uint8_t printer_entry(const DriverImage& image, int entry) {
  return table_byte(image, kPrinterOffsetAt, kPrinterEntries, entry);
}

void set_printer_entry(DriverImage& image, int entry, std::uint8_t code) {
  set_table_byte(image, kPrinterOffsetAt, kPrinterEntries, entry, code);
}

void printer_entries(const DriverImage& image, std::uint8_t (&codes)[kPrinterEntries]) {
  std::size_t first = 0, inside = 0;
  if (table_place(image, kPrinterOffsetAt, kPrinterEntries, 0, first)) inside = image.size - first;
  const ImageByte* table = image.bytes + first;
  std::size_t k = 0;
  for (; k < kPrinterEntries && k < inside; ++k) codes[k] = table[k];
  for (; k < kPrinterEntries; ++k) codes[k] = 0;
}
