#include "driver/driver_image.h"

#include <cerrno>

#include "console/console.h"

namespace {

constexpr std::uint64_t kMaxSize = 0xFFFF;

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

void report_plain(const char* message) {
  errno = 0;
  report_error(message);
}

}  // namespace

LoadResult load_driver_image(DriverImage& image, const char* typed_path, const char* shown_path) {
  if (!file_open(image.file, typed_path, shown_path)) return LoadResult::kCannotOpen;

  std::uint64_t length = 0;
  if (!file_length(image.file, length)) {
    report_error("Insufficient memory");
    return LoadResult::kNoMemory;
  }
  // The size field is 16 bits: a larger file could never be written back whole.
  if (length > kMaxSize) {
    report_plain("KALTO3.COD is too large: a driver file is smaller than 64 KiB");
    return LoadResult::kTooLarge;
  }
  image.size = static_cast<std::uint16_t>(length);

  errno = 0;
  image.bytes = file_image_buffer(image.size);
  if (!image.bytes) {
    errno = ENOMEM;
    report_error("Insufficient memory");
    return LoadResult::kNoMemory;
  }

  if (file_read(image.file, image.bytes, image.size) != image.size) {
    report_error("Error reading KALTO3.COD\n");
    return LoadResult::kShortRead;
  }

  if (image.size <= kVersionHighAt || image.bytes[kVersionHighAt] != kVersionByte) {
    report_plain("KALTO3.COD must be Version 3.01.xx");
    return LoadResult::kWrongVersion;
  }

  if (!table_inside(image, kGraphicsOffsetAt, kGraphicsItems)) {
    report_plain("KALTO3.COD is damaged: its screen graphics table lies outside the file");
    return LoadResult::kTableOutside;
  }
  if (!table_inside(image, kPrinterOffsetAt, kPrinterEntries)) {
    report_plain("KALTO3.COD is damaged: its printer character map lies outside the file");
    return LoadResult::kTableOutside;
  }
  return LoadResult::kLoaded;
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

SaveResult save_driver_image(DriverImage& image) {
  if (!file_is_open(image.file) && !file_reopen(image.file)) {
    report_error("\nCan't reopen KALTO3.COD to save it");
    return SaveResult::kReopenFailed;
  }
  // A failed fsync may have dropped the dirty pages, so every try writes
  // the whole image again, and only a clean close counts as saved.
  bool written = file_rewind(image.file) &&
                 file_write(image.file, image.bytes, image.size) == image.size &&
                 file_sync(image.file);
  if (!written) report_error("\n");
  if (!file_close(image.file)) return SaveResult::kCloseFailed;
  return written ? SaveResult::kSaved : SaveResult::kWriteFailed;
}
