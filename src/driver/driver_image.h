// KALTO3.COD held whole in memory: its few known fields and the two tables
// the editors change. Every other byte is written back as read. Loading and
// saving it are the session's (driver_session.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform_facts.h"
#include "tables/codes.h"

// Fixed fields; 16-bit ones are little-endian.
constexpr std::size_t kVersionHighAt = 25;  // must hold kVersionByte
constexpr std::uint8_t kVersionByte = 0x31;
constexpr std::size_t kGraphicsOffsetAt = 26;
constexpr std::size_t kPrinterOffsetAt = 28;
constexpr std::size_t kDriverTextAt = 37;  // up to the first '$'

// The bytes of the file; ImageByte (platform_facts.h) is on DOS a byte of a
// memory block outside the program's segment.
struct DriverImage {
  ImageByte* bytes = nullptr;
  std::uint16_t size = 0;
};

// What the fixed fields say of an image: whether the program can work on it.
enum class ImageCheck {
  kGood,
  kWrongVersion,
  kGraphicsOutside,  // the screen graphics table lies partly or wholly outside
  kPrinterOutside,   // the printer character map likewise
};
ImageCheck check_driver_image(const DriverImage& image);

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
// Every printer_entry at once, for a screen or report that reads them all:
// the offset field read once rather than once an entry.
void printer_entries(const DriverImage& image, std::uint8_t (&codes)[kPrinterEntries]);

