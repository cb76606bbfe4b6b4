/*
 * Builds a driver image in memory from the fields of a SampleDriver and moves whole byte vectors
 * to and from disk. The image starts as filler, and the fields are laid over it in a fixed order,
 * so where ranges overlap the later write wins.
 */
#include "sample_driver.h"

#include <fstream>
#include <iterator>

std::array<std::uint8_t, 128> SampleDriver::identity_map() {
  std::array<std::uint8_t, 128> map{};
  // Entry i stands for host code i + 0x20, so entry 0x21 holds 0x41; entries 0x60 and up stay 0.
  for (int i = 0; i < 0x60; ++i) map[i] = static_cast<std::uint8_t>(i + 0x20);
  return map;
}

SampleDriver sample_with_map_over_the_fields() {
  SampleDriver d;
  d.printer_offset = 0;
  // The map is written last, so these entries must repeat the header bytes it covers.
  d.printer_map[25] = d.version_high;
  d.printer_map[26] = static_cast<std::uint8_t>(d.graphics_offset & 0xFF);
  d.printer_map[27] = static_cast<std::uint8_t>(d.graphics_offset >> 8);
  d.printer_map[28] = d.printer_map[29] = 0;
  return d;
}

std::vector<std::uint8_t> make_sample_driver(const SampleDriver& d) {
  std::vector<std::uint8_t> bytes(d.size);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
  auto put = [&](std::size_t at, std::uint8_t value) {
    if (at < bytes.size()) bytes[at] = value;
  };
  put(24, d.version_low);
  put(25, d.version_high);
  put(26, d.graphics_offset & 0xFF);
  put(27, d.graphics_offset >> 8);
  put(28, d.printer_offset & 0xFF);
  put(29, d.printer_offset >> 8);
  for (std::size_t i = 0; i < d.text.size(); ++i) put(37 + i, static_cast<std::uint8_t>(d.text[i]));
  put(37 + d.text.size(), '$');
  for (std::size_t k = 0; k < d.graphics.size(); ++k) put(d.graphics_offset + k, d.graphics[k]);
  // With printer_offset 0 this also replaces byte 24 and the text.
  for (std::size_t i = 0; i < d.printer_map.size(); ++i) put(d.printer_offset + i, d.printer_map[i]);
  return bytes;
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing first lets a failed flush show in the result.
  out.close();
  return static_cast<bool>(out);
}

std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, just like an empty file.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
