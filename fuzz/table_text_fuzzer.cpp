// Arbitrary bytes as a table file, through parse_table_text. The reader
// must not crash nor read outside the text; a bad line must be one of the
// text's lines, with a one-line printable message, and every line before it
// must read; a good text, applied to an image, must change exactly the
// entries it names, and the export of that image must read back whole to
// the same tables.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "console/console.h"
#include "console/terminal_memory.h"
#include "driver/driver_image.h"
#include "driver/table_edits.h"
#include "driver/table_text.h"
#include "reports/table_apply.h"
#include "reports/table_export.h"
#include "fuzz_check.h"

namespace {

constexpr std::size_t kSize = 0x200;
constexpr std::size_t kGraphicsAt = 0xC0;
constexpr std::size_t kPrinterAt = 0x100;

// A small driver image whose tables hold a pattern.
void make_image(std::uint8_t* bytes, DriverImage& image) {
  for (std::size_t i = 0; i < kSize; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  bytes[kVersionHighAt] = kVersionByte;
  bytes[kGraphicsOffsetAt] = kGraphicsAt & 0xFF;
  bytes[kGraphicsOffsetAt + 1] = kGraphicsAt >> 8;
  bytes[kPrinterOffsetAt] = kPrinterAt & 0xFF;
  bytes[kPrinterOffsetAt + 1] = kPrinterAt >> 8;
  image.bytes = bytes;
  image.size = kSize;
}

unsigned lines_in(const char* text, std::size_t n) {
  unsigned lines = 0;
  for (std::size_t at = 0; at < n; ++lines) {
    const void* nl = std::memchr(text + at, '\n', n - at);
    at = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text) + 1 : n;
  }
  return lines;
}

void check_bad(const char* text, std::size_t n, const TableTextError& error) {
  require(error.line >= 1 && error.line <= lines_in(text, n), "a bad line is one of the text's lines");
  require(error.what && error.what[0], "the message is there");
  for (const char* words : {error.what, error.after ? error.after : ""})
    for (; *words; ++words) require(*words != '\n' && *words != '\r', "the message is on one line");
  // The token it quotes is the bad line's own bytes, for the console to show.
  require(error.token_length <= kTokenShown && (error.token_cut ? error.token_length == kTokenShown : true),
          "a token cut is cut to its first bytes");
  if (error.after) {
    std::size_t start = 0;
    for (unsigned line = 1; line < error.line; ++line)
      start = static_cast<std::size_t>(static_cast<const char*>(std::memchr(text + start, '\n', n - start)) - text) + 1;
    const void* nl = std::memchr(text + start, '\n', n - start);
    std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text) : n;
    require(error.token_length > 0 &&
                std::search(text + start, text + end, error.token, error.token + error.token_length) != text + end,
            "the token is in the bad line");
  }
  // The lines before the bad one read.
  std::size_t end = 0;
  for (unsigned line = 1; line < error.line; ++line)
    end = static_cast<std::size_t>(static_cast<const char*>(std::memchr(text + end, '\n', n - end)) - text) + 1;
  TableEdits before;
  TableTextError again;
  require(parse_table_text(text, end, before, again), "every line before the bad one reads");
}

void check_good(const TableEdits& edits) {
  static std::uint8_t bytes[kSize], original[kSize];
  DriverImage image;
  make_image(bytes, image);
  std::memcpy(original, bytes, kSize);
  apply_table_edits(image, edits);
  for (std::size_t i = 0; i < kSize; ++i) {
    bool printer = i >= kPrinterAt && i < kPrinterAt + kPrinterEntries;
    bool graphics = i >= kGraphicsAt && i < kGraphicsAt + kGraphicsItems;
    std::uint8_t want = original[i];
    if (printer && edits.printer_given[i - kPrinterAt]) want = edits.printer[i - kPrinterAt];
    if (graphics && edits.graphics_given[i - kGraphicsAt]) want = edits.graphics[i - kGraphicsAt];
    require(bytes[i] == want, "applying changes exactly the entries named");
  }
  require(show_table_changes(image, edits) == 0, "once applied, nothing is left to change");

  memory_terminal_reset("");
  reset_console();
  export_tables(image, "FUZZ\\KALTO3.COD");
  flush_output();
  const std::string exported = memory_terminal_output();
  TableEdits back;
  TableTextError error;
  require(parse_table_text(exported.data(), exported.size(), back, error), "an export reads back");
  for (int i = 0; i < kPrinterEntries; ++i)
    require(back.printer_given[i] && back.printer[i] == printer_entry(image, i), "the export holds every printer entry");
  for (int k = 0; k < kGraphicsItems; ++k)
    require(back.graphics_given[k] && back.graphics[k] == graphics_code(image, k), "the export holds every graphics code");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t n) {
  // A copy of exactly n bytes, so that ASan sees any read past the text.
  char* text = new char[n ? n : 1];
  if (n) std::memcpy(text, data, n);
  TableEdits edits;
  TableTextError error;
  if (parse_table_text(text, n, edits, error))
    check_good(edits);
  else
    check_bad(text, n, error);
  delete[] text;
  return 0;
}
