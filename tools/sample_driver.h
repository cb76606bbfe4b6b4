// Synthetic KALTO3.COD files, laid out field by field. Nothing in them comes
// from a real driver: the opaque parts are a filler pattern.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SampleDriver {
  std::size_t size = 0x200;
  std::uint8_t version_low = '0';
  std::uint8_t version_high = '1';
  std::uint16_t graphics_offset = 0x0C0;
  std::uint16_t printer_offset = 0x100;
  std::string text = "Sample console driver for kaltomod trials";  // '$' is appended
  std::array<std::uint8_t, 10> graphics{0xC0, 0xD9, 0xDA, 0xBF, 0xC4, 0xB3, 0xC2, 0xC1, 0x07, 0xBA};
  std::array<std::uint8_t, 128> printer_map = identity_map();

  // Host codes 0x20..0x7F print as themselves; 0x80..0x9F have no code.
  static std::array<std::uint8_t, 128> identity_map();
};

// The sample with its printer map at offset 0, over the fixed fields: its
// entries 25-29 hold the version byte and the two table offsets.
SampleDriver sample_with_map_over_the_fields();

// The file's bytes. Fields that do not fit in size are cut off.
std::vector<std::uint8_t> make_sample_driver(const SampleDriver& driver);

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> read_file(const std::string& path);
