// KALTO3.COD held whole in memory: its few known fields, the two tables the
// editors change, load and save. Every other byte is written back as read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/driver_file.h"
#include "tables/codes.h"

// Fixed fields; 16-bit ones are little-endian.
constexpr std::size_t kVersionHighAt = 25;  // must hold kVersionByte
constexpr std::uint8_t kVersionByte = 0x31;
constexpr std::size_t kGraphicsOffsetAt = 26;
constexpr std::size_t kPrinterOffsetAt = 28;
constexpr std::size_t kDriverTextAt = 37;  // up to the first '$'

struct DriverImage {
  ImageByte* bytes = nullptr;
  std::uint16_t size = 0;
  DriverFile file;
  // The file as kaltomod last read it, to tell before each write whether
  // another program changed it and to put it back after a failed one.
  FileIdentity identity;
  CopyByte* read_bytes = nullptr;
  std::uint32_t read_size = 0;
  bool read_held = false;  // read_bytes holds all read_size bytes
  // Bytes before this, and the length, may differ from what was read: a
  // failed save's writes not undone. 0: the file holds exactly what was read.
  std::uint32_t unsure_end = 0;
};

enum class LoadResult {
  kLoaded,
  kCannotOpen,   // nothing printed: the caller explains
  kNoMemory,     // the rest are reported here
  kShortRead,
  kWrongVersion,
  kTooLarge,
  kTableOutside,
  kLocked,       // another kaltomod session has the file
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
// Every printer_entry at once, for a screen or report that reads them all:
// the offset field read once rather than once an entry.
void printer_entries(const DriverImage& image, std::uint8_t (&codes)[kPrinterEntries]);

// Gives up the file, its lock and the buffers.
void free_driver_image(DriverImage& image);

enum class SaveResult {
  kSaved,         // written, flushed to disk and closed
  kChanged,       // another program changed the file since it was read: nothing written
  kGone,          // no file at the path any more: nothing written
  kWriteFailed,   // a write, sync or read failed; what was written is undone where it can be
  kCloseFailed,   // all written, but the close failed
  kReopenFailed,  // the file, closed by the last save, could not be opened again
};

// Writes the whole image over the file from its first byte, after making
// sure that the file is still the one read and holds what was read. Every
// outcome but kSaved is reported here, on standard error, and leaves the
// session able to try again: after kChanged the file as it is now counts as
// read, so the next save writes over it.
SaveResult save_driver_image(DriverImage& image);

// Whether the file holds exactly what was last read: nothing written, or a
// failed save undone.
bool driver_file_as_read(const DriverImage& image);
