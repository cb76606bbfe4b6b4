#include "driver/driver_image.h"

namespace {

// Where element k of the table whose offset sits at field_at lies, if that
// lies inside the image.
bool table_place(const DriverImage& image, std::size_t field_at, int count, int k,
                 std::size_t& at) {
  // Both bytes of the offset field must lie inside, hence the + 1; a negative k is refused before
  // the cast below could make it huge.
  if (k < 0 || k >= count || field_at + 1 >= image.size) return false;
  // Low byte first: 0x34 then 0x12 gives 0x1234.
  std::size_t offset = image.bytes[field_at] | (image.bytes[field_at + 1] << 8);
  at = offset + static_cast<std::size_t>(k);
  return at < image.size;
}

bool table_inside(const DriverImage& image, std::size_t field_at, int count) {
  std::size_t first, last;
  // Elements are consecutive bytes, so if the first and last lie inside, those between do too.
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

ImageCheck check_driver_image(const DriverImage& image) {
  // The size test comes first, so an empty or short image is never indexed.
  if (image.size <= kVersionHighAt || image.bytes[kVersionHighAt] != kVersionByte)
    return ImageCheck::kWrongVersion;
  if (!table_inside(image, kGraphicsOffsetAt, kGraphicsItems)) return ImageCheck::kGraphicsOutside;
  if (!table_inside(image, kPrinterOffsetAt, kPrinterEntries)) return ImageCheck::kPrinterOutside;
  return ImageCheck::kGood;
}

DriverText driver_text(const DriverImage& image) {
  if (image.size <= kDriverTextAt) return {image.bytes, 0};
  const ImageByte* start = image.bytes + kDriverTextAt;
  // The '$' is not counted; without one, a 40-byte image gives length 3 (40 - 37).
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
  // In one copy: the map is read for every screen of it.
  constexpr std::size_t kEntries = kPrinterEntries;
  std::size_t k = inside < kEntries ? inside : kEntries;
  copy_from_image(codes, image.bytes + first, k);
  for (; k < kEntries; ++k) codes[k] = 0;
}
