// Arbitrary bytes as a table file. As a file, through the reader that
// decodes it: no crash, no read outside the bytes given (each piece is a
// copy of its own size), the same outcome however the bytes come in pieces,
// and, for bytes that are UTF-8, the same outcome from them in UTF-8 behind
// its mark, in UTF-16LE and in UTF-16BE (and, with no NUL and no mark of
// their own, as they are). As text, through parse_table_text: a bad line
// must be one of the text's lines, with a one-line printable message, and
// every line before it must read; a good text, applied to an image, must
// change exactly the entries it names, and the export of that image must
// read back whole to the same tables. A file is refused as UTF-32 by its
// mark alone, as odd UTF-16 only behind a UTF-16 mark, and a good text
// holds a byte order mark only in a comment.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/terminal_memory.h"
#include "driver/driver_image.h"
#include "driver/table_file.h"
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
  require(error.token_length <= kTokenShown && (error.token_cut ? error.token_length + 3 >= kTokenShown : true),
          "a token cut is cut to its first bytes, short of a broken character at most");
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

// A bad line's message, its parts put together.
std::string message_of(const TableTextError& e) {
  std::string m = e.what;
  if (e.after) {
    m.append(1, '\'').append(e.token, e.token_length);
    m.append(e.token_cut ? "...'" : "'").append(e.after);
  }
  return m;
}

// What reading bytes as a table file gave.
struct Outcome {
  TableFileResult result;
  TableEdits edits;
  unsigned bad;
  std::vector<std::pair<unsigned, std::string>> kept;
  bool operator==(const Outcome& o) const {
    return result == o.result && std::memcmp(&edits, &o.edits, sizeof edits) == 0 &&
           bad == o.bad && kept == o.kept;
  }
};

// The bytes read as a file, given piece bytes at a time.
Outcome read_bytes(const std::string& bytes, std::size_t piece) {
  static TableInput input;
  Outcome o{};
  start_table_input(input, o.edits);
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    std::size_t n = bytes.size() - at < piece ? bytes.size() - at : piece;
    auto* copy = new std::uint8_t[n];
    std::memcpy(copy, bytes.data() + at, n);
    bool more = table_input_bytes(input, o.edits, copy, n);
    delete[] copy;
    if (!more) break;
  }
  o.result = end_table_input(input, o.edits);
  require(o.result == TableFileResult::kRead || o.result == TableFileResult::kNulBytes ||
              o.result == TableFileResult::kTooLarge || o.result == TableFileResult::kOddUtf16 ||
              o.result == TableFileResult::kUtf32,
          "bytes alone refuse a file only as too large, for NUL bytes, odd UTF-16 or UTF-32");
  bool utf32 = bytes.compare(0, 4, std::string("\xFF\xFE\0\0", 4)) == 0 ||
               bytes.compare(0, 4, std::string("\0\0\xFE\xFF", 4)) == 0;
  bool utf16 = !utf32 && (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0);
  require((o.result == TableFileResult::kUtf32) == utf32, "UTF-32 is told by its mark, and only it");
  require(o.result != TableFileResult::kOddUtf16 || (utf16 && bytes.size() % 2 == 1),
          "only UTF-16 of an odd number of bytes is told so");
  require(o.result == TableFileResult::kTooLarge || !utf16 || bytes.size() % 2 == 0 ||
              o.result == TableFileResult::kOddUtf16,
          "UTF-16 of an odd number of bytes is refused");
  // A refused file's lines and entries are no outcome: how far they were
  // read depends on the pieces.
  if (o.result != TableFileResult::kRead) {
    std::memset(&o.edits, 0, sizeof o.edits);
    return o;
  }
  o.bad = input.bad;
  for (unsigned i = 0; i < input.bad && i < kBadLinesKept; ++i) {
    require(i == 0 || input.kept[i].line > input.kept[i - 1].line, "bad lines in order");
    o.kept.emplace_back(input.kept[i].line, message_of(input.kept[i]));
  }
  return o;
}

// The code points of text, false unless it is well-formed UTF-8.
bool utf8_code_points(const std::string& text, std::vector<char32_t>& out) {
  for (std::size_t i = 0; i < text.size();) {
    auto b = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = b(i);
    std::size_t n = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                 : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    char32_t c = n == 1 ? lead : lead & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      if ((b(i + k) & 0xC0) != 0x80) return false;
      c = c << 6 | (b(i + k) & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return false;
    out.push_back(c);
    i += n;
  }
  return true;
}

std::string utf16(const std::vector<char32_t>& points, bool little) {
  std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
  auto unit = [&out, little](char32_t u) {
    char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    out += little ? low : high;
    out += little ? high : low;
  };
  for (char32_t c : points) {
    if (c < 0x10000) {
      unit(c);
    } else {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

void check_file(const std::string& bytes) {
  Outcome whole = read_bytes(bytes, bytes.size() ? bytes.size() : 1);
  require(read_bytes(bytes, 1) == whole && read_bytes(bytes, 7) == whole,
          "the pieces the bytes come in change nothing");
  bool as_they_are = bytes.compare(0, 2, "\xFF\xFE") != 0 && bytes.compare(0, 2, "\xFE\xFF") != 0 &&
                     bytes.compare(0, 3, "\xEF\xBB\xBF") != 0;
  if (as_they_are && whole.result == TableFileResult::kRead) {
    TableEdits edits;
    TableTextError error;
    bool good = parse_table_text(bytes.data(), bytes.size(), edits, error);
    require(good == (whole.bad == 0), "a file reads as its bytes do as text");
    require(good || whole.kept[0] == std::pair<unsigned, std::string>(error.line, message_of(error)),
            "a file's first bad line is its text's");
  }
  std::vector<char32_t> points;
  if (!utf8_code_points(bytes, points)) return;
  Outcome marked = read_bytes("\xEF\xBB\xBF" + bytes, 5);
  // A text that begins with U+0000 has UTF-32LE's mark in UTF-16LE.
  if (points.empty() || points[0] != 0)
    require(read_bytes(utf16(points, true), 3) == marked, "UTF-16LE reads as UTF-8 does");
  require(read_bytes(utf16(points, false), 4) == marked, "UTF-16BE reads as UTF-8 does");
  if (!as_they_are) return;
  if (bytes.find('\0') == std::string::npos)
    require(whole == marked, "a mark changes nothing but the NUL bytes' refusal");
  else
    require(whole.result == TableFileResult::kNulBytes, "NUL bytes without a mark are refused");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t n) {
  // A copy of exactly n bytes, so that ASan sees any read past the text.
  char* text = new char[n ? n : 1];
  if (n) std::memcpy(text, data, n);
  check_file(std::string(text, n));
  TableEdits edits;
  TableTextError error;
  if (parse_table_text(text, n, edits, error)) {
    // Outside a comment, a byte order mark is a bad line's.
    require(std::memchr(text, '#', n) || std::string(text, n).find("\xEF\xBB\xBF") == std::string::npos,
            "a good text without comments holds no byte order mark");
    check_good(edits);
  }
  else
    check_bad(text, n, error);
  delete[] text;
  return 0;
}
