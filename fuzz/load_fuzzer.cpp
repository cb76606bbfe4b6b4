// Arbitrary bytes as KALTO3.COD. The load must not crash nor touch memory
// outside the image, must end in the outcome that the fixed fields call for
// with the error value of the call that failed, must leave the file as it
// was, and a loaded image's text and tables must lie inside it; the
// outcome's message says why on a line of standard error. The same bytes
// are loaded once more under each fault the load can meet (open, lock,
// length, read).
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/driver_messages.h"
#include "console/console.h"
#include "console/terminal_memory.h"
#include "driver/driver_session.h"
#include "files/file_memory.h"
#include "fuzz_check.h"

namespace {

const std::uint8_t* data;
std::size_t size;

bool same_bytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  return n == 0 || std::memcmp(a, b, n) == 0;
}

std::size_t field(std::size_t at) { return data[at] | (data[at + 1] << 8); }

bool table_fits(std::size_t field_at, std::size_t count) {
  return field_at + 1 < size && field(field_at) + count <= size;
}

LoadResult expected_outcome() {
  if (size > 0xFFFF) return LoadResult::kTooLarge;
  if (size <= kVersionHighAt || data[kVersionHighAt] != kVersionByte)
    return LoadResult::kWrongVersion;
  if (!table_fits(kGraphicsOffsetAt, kGraphicsItems)) return LoadResult::kGraphicsOutside;
  if (!table_fits(kPrinterOffsetAt, kPrinterEntries)) return LoadResult::kPrinterOutside;
  return LoadResult::kLoaded;
}

// The byte at element k of the table at field_at, or 0 where there is none.
std::uint8_t table_byte(const DriverImage& image, std::size_t field_at, int count, int k) {
  if (k < 0 || k >= count || field_at + 1 >= image.size) return 0;
  std::size_t at = field(field_at) + static_cast<std::size_t>(k);
  return at < image.size ? image.bytes[at] : 0;
}

void check_loaded(DriverImage& image) {
  require(image.size == size, "the size is the file's length");
  require(same_bytes(image.bytes, data, size), "the image holds the file's bytes");

  DriverText text = driver_text(image);
  if (size <= kDriverTextAt) {
    require(text.length == 0, "no text in a file that ends before it");
  } else {
    require(text.bytes == image.bytes + kDriverTextAt, "the text starts at its place");
    std::size_t end = kDriverTextAt + text.length;
    require(end <= size, "the text ends inside the image");
    require(std::memchr(text.bytes, '$', text.length) == nullptr, "the text holds no '$'");
    require(end == size || image.bytes[end] == '$', "the text runs to the first '$'");
  }

  for (int k = -2; k < kGraphicsItems + 2; ++k)
    require(graphics_code(image, k) == table_byte(image, kGraphicsOffsetAt, kGraphicsItems, k),
            "graphics_code reads its table's byte");
  for (int k = -2; k < kPrinterEntries + 2; ++k)
    require(printer_entry(image, k) == table_byte(image, kPrinterOffsetAt, kPrinterEntries, k),
            "printer_entry reads its table's byte");

  // Writes outside a table's range change nothing; one inside changes its
  // byte only.
  set_graphics_code(image, -1, 0xEE);
  set_graphics_code(image, kGraphicsItems, 0xEE);
  set_printer_entry(image, -1, 0xEE);
  set_printer_entry(image, kPrinterEntries, 0xEE);
  require(same_bytes(image.bytes, data, size), "a write outside a table is dropped");
  int k = static_cast<int>(size % kPrinterEntries);
  std::size_t at = field(kPrinterOffsetAt) + static_cast<std::size_t>(k);
  std::uint8_t flipped = static_cast<std::uint8_t>(~data[at]);
  set_printer_entry(image, k, flipped);
  require(image.bytes[at] == flipped, "set_printer_entry writes its table's byte");
  image.bytes[at] = data[at];
  require(same_bytes(image.bytes, data, size), "set_printer_entry writes nothing else");
}

// Loads the bytes with the fault given (if any) and checks the outcome,
// then what a command says of it.
void load(const FileFault* fault, LoadResult expected, int error, const std::string& report) {
  memory_terminal_reset("");
  reset_console();
  memory_file_reset(data, size);
  if (fault) memory_file_add_fault(*fault);
  DriverSession session;
  LoadReport got = load_driver(session, "KALTO3.COD", "KALTO3.COD");

  require(got.result == expected, "the load ends in the outcome the file calls for");
  require(got.error == error, "the outcome carries the error of the call that failed");
  require(memory_file_contents().size() == size &&
              same_bytes(memory_file_contents().data(), data, size),
          "a load leaves the file as it was");
  require(memory_file_calls(FileCall::kWrite) == 0, "a load writes nothing");

  report_load(got, NotFoundTo::kStandardError, "KALTO3.COD");
  flush_output();
  require(memory_terminal_output().empty(), "a command reports a load on standard error only");
  const std::string& errors = memory_terminal_errors();
  if (got.result == LoadResult::kLoaded) {
    require(errors.empty(), "a good load is reported with nothing");
    check_loaded(session.image);
  } else if (!report.empty()) {
    require(errors == report, "the load's report is the documented one");
  } else {
    require(!errors.empty() && errors.back() == '\n', "a failed load says why, on a line");
  }
  end_session(session);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t n) {
  data = bytes;
  size = n;
  LoadResult expected = expected_outcome();
  std::string report;
  if (expected == LoadResult::kWrongVersion) report = "KALTO3.COD must be Version 3.01.xx\n";
  load(nullptr, expected, 0, report);

  const std::string io = std::string(": ") + std::strerror(EIO) + "\n";
  const FileFault open_fails{FileCall::kOpen, 1, ENOENT};
  load(&open_fails, LoadResult::kCannotOpen, ENOENT,
       "Can't find KALTO3.COD.\n\nIf KALTO3.COD is on another disk or directory, please supply "
       "the\npath on the command line.\n\n");
  const FileFault lock_busy{FileCall::kLock, 1, EAGAIN};
  load(&lock_busy, LoadResult::kLocked, 0,
       "KALTO3.COD is locked by another program or kaltomod session; end that one first\n");
  const FileFault length_fails{FileCall::kLength, 1, EIO};
  load(&length_fails, LoadResult::kNoMemory, EIO, "Insufficient memory" + io);
  if (size > 0 && size <= 0xFFFF) {
    const FileFault read_short{FileCall::kRead, 1, EIO, size / 2};
    load(&read_short, LoadResult::kShortRead, EIO, "Error reading KALTO3.COD\n" + io);
  }
  return 0;
}
