// A whole session on arbitrary bytes: a driver image and the keys and reply
// lines typed at it, run through the real menu and editors until the input
// ends, on the in-memory terminal and driver file.
//
// Input: byte 0 picks a fault on the save path (see save_fault), bytes 1-2
// give the image's length n (little-endian, cut to what follows), the next n
// bytes are KALTO3.COD and the rest is what the user types.
//
// The properties, beyond no crash and no hang:
// - Every change to the image is one editor write of one byte, at the place
//   its table held just before that write (offset field + index, inside the
//   image); nothing else ever changes. A table may overlap its own or the
//   other's offset field, so a write can move a table: each write is judged
//   against the table's place at that moment. It follows that every byte
//   outside the places the tables held during the run is unchanged.
// - Every write to the file follows a rewind and continues where the
//   previous one stopped, and never reaches past `size`: a save writes the
//   image from byte 0, and putting back a failed one writes the bytes as
//   read from byte 0.
// - The file ends as the image (after a save that ended the session with
//   status 0), as loaded, or, after the session said so, holding part of the
//   changes or what a save whose close failed wrote. Q ends with status 0
//   only when the file is as loaded.
// - A session ends with status 0 right after a clean save (on W) or after Q,
//   and with status 1 and its message at the end of input or after Q; a
//   failed save never ends it.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "console/console.h"
#include "console/reply.h"
#include "console/terminal_memory.h"
#include "driver/driver_session.h"
#include "files/file_memory.h"
#include "fuzz_check.h"

// The editors' writes reach the image through these two; the build links
// them wrapped (ld --wrap) so each write can be checked as it happens.
extern "C" {
void __real__Z17set_graphics_codeR11DriverImageih(DriverImage& image, int item, std::uint8_t code);
void __real__Z17set_printer_entryR11DriverImageih(DriverImage& image, int entry, std::uint8_t code);
}

namespace {

// What the image should hold: the loaded bytes plus every checked write.
std::vector<std::uint8_t> expected;

bool image_as_expected(const DriverImage& image) {
  return image.size == expected.size() && std::memcmp(image.bytes, expected.data(), image.size) == 0;
}

// Checks one editor write against the table's place as it stands now.
template <typename Write>
void checked_write(DriverImage& image, std::size_t field_at, int count, int k, std::uint8_t code,
                   Write write) {
  require(image_as_expected(image), "the image changes only through the table accessors");
  if (k >= 0 && k < count && field_at + 1 < image.size) {
    std::size_t at = (image.bytes[field_at] | (image.bytes[field_at + 1] << 8)) +
                     static_cast<std::size_t>(k);
    if (at < image.size) expected[at] = code;
  }
  write();
  require(image_as_expected(image), "a table write changes its table's byte and nothing else");
}

// Byte 0 of the input: bits 0-2 pick the fault (0: none; 1 to 4: a rewind,
// write, sync or close fails; 5 and 6: the first write or close fails and
// then a reopen; 7: a read, that is a read back, the load's being the
// first), bits 3-4 which of its calls fails (the reopen's, for 5 and 6),
// bits 5-7 how much of a failing read or write still moves, in eighths of
// the image.
void save_fault(std::uint8_t pick, std::size_t size) {
  unsigned nth = 1 + ((pick >> 3) & 3u);
  std::size_t partial = size * (pick >> 5) / 8;
  switch (pick & 7u) {
    case 1: memory_file_add_fault({FileCall::kRewind, nth, EIO}); break;
    case 2: memory_file_add_fault({FileCall::kWrite, nth, ENOSPC, partial}); break;
    case 3: memory_file_add_fault({FileCall::kSync, nth, EIO}); break;
    case 4: memory_file_add_fault({FileCall::kClose, nth, EIO}); break;
    case 5:
      memory_file_add_fault({FileCall::kWrite, 1, ENOSPC, partial});
      memory_file_add_fault({FileCall::kOpen, 1 + nth, ENOENT});  // the load's open is the first
      break;
    case 6:
      memory_file_add_fault({FileCall::kClose, 1, EIO});
      memory_file_add_fault({FileCall::kOpen, 1 + nth, ENOENT});
      break;
    case 7: memory_file_add_fault({FileCall::kRead, nth, EIO, partial}); break;
    default: break;
  }
}

const char kPartOfChanges[] = "may hold part of the changes";

// The file's log, judged as the properties above say.
void check_writes(const DriverImage& image) {
  bool rewound = false;     // since the last write's run began
  std::size_t next_at = 0;  // where the next write must begin
  for (const FileEvent& e : memory_file_log()) {
    switch (e.call) {
      case FileCall::kRewind:
        rewound = e.ok;
        next_at = 0;
        break;
      case FileCall::kWrite:
        require(rewound, "every write follows a rewind");
        require(e.position == next_at, "a write goes on from where the last one stopped");
        require(e.position + e.count <= image.size, "no write goes past the image");
        next_at += e.count;
        break;
      case FileCall::kRead:  // reads move the position too
        rewound = false;
        break;
      default:
        break;
    }
  }
}

void check_end(const DriverImage& image, const std::vector<std::uint8_t>& loaded, int status,
               const std::string& keys) {
  std::size_t consumed = memory_terminal_consumed();
  char last = consumed > 0 ? keys[consumed - 1] : '\0';
  bool quit = last == 'Q' || last == 'q';
  const std::vector<std::uint8_t>& file = memory_file_contents();
  bool as_loaded = file == loaded;
  bool as_image = file.size() == image.size && std::memcmp(file.data(), image.bytes, image.size) == 0;
  const std::string& errors = memory_terminal_errors();
  // A failed close leaves what that save wrote, which later edits may
  // have left behind: the image as it was then.
  bool told = errors.find(kPartOfChanges) != std::string::npos ||
              errors.find("Can't close output file") != std::string::npos;
  require(as_loaded || as_image || told, "a file left torn or unconfirmed is reported as such");
  if (status == 0) {
    require(consumed > 0, "a session ends on a key");
    if (quit) require(as_loaded, "Q ends with status 0 only when the file is as loaded");
    else require((last == 'W' || last == 'w') && as_image, "a save that ends the session wrote the image");
    return;
  }
  require(status == 1, "a session ends with status 0 or 1");
  const std::string end = "kaltomod: end of input, quitting without saving\n";
  bool ended = errors.size() >= end.size() &&
               errors.compare(errors.size() - end.size(), end.size(), end) == 0;
  if (ended) {
    require(consumed == keys.size(), "the end of input is reported only there");
    return;
  }
  require(quit, "a run ends with status 1 only at the end of input, or on Q");
  require(told, "Q ends with status 1 only when the file may hold part of the changes");
}

}  // namespace

extern "C" {

void __wrap__Z17set_graphics_codeR11DriverImageih(DriverImage& image, int item, std::uint8_t code) {
  checked_write(image, kGraphicsOffsetAt, kGraphicsItems, item, code, [&] {
    __real__Z17set_graphics_codeR11DriverImageih(image, item, code);
  });
}

void __wrap__Z17set_printer_entryR11DriverImageih(DriverImage& image, int entry, std::uint8_t code) {
  checked_write(image, kPrinterOffsetAt, kPrinterEntries, entry, code, [&] {
    __real__Z17set_printer_entryR11DriverImageih(image, entry, code);
  });
}

int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t n) {
  if (n < 3) return 0;
  std::size_t size = data[1] | (data[2] << 8);
  if (size > n - 3) size = n - 3;
  const std::uint8_t* file = data + 3;
  std::string keys(reinterpret_cast<const char*>(file + size), n - 3 - size);

  memory_terminal_reset("");
  reset_console();
  memory_file_reset(file, size);
  DriverSession session;
  const DriverImage& image = session.image;
  if (load_driver(session, "KALTO3.COD", "KALTO3.COD").result == LoadResult::kLoaded) {
    expected.assign(image.bytes, image.bytes + image.size);
    std::vector<std::uint8_t> loaded = expected;
    save_fault(data[0], size);
    memory_terminal_reset(keys);
    reset_console();
    int status = main_menu(session, "KALTO3.COD");
    flush_output();

    require(image_as_expected(image), "the image changes only through the table accessors");
    check_writes(image);
    check_end(image, loaded, status, keys);
  }
  flush_output();
  end_session(session);
  return 0;
}

}  // extern "C"
