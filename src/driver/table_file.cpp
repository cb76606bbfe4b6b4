#include "driver/table_file.h"

#include <cstring>

#include "files/file_io.h"
#include "platform_facts.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;  // for a broken UTF-16 character

// Decoded text: counted, then read on. Without a mark, a NUL byte refuses
// the file (UTF-16 without its mark, most likely), unless the text is too
// large before it.
void read_text(TableInput& input, TableEdits& edits, const std::uint8_t* bytes, std::size_t n) {
  const void* nul = input.encoding == TableEncoding::kBytes ? std::memchr(bytes, 0, n) : nullptr;
  std::size_t before =
      nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - bytes) : n;
  if (before > kMaxTableText - input.size) {
    input.refused = TableFileResult::kTooLarge;
    return;
  }
  if (nul) {
    input.refused = TableFileResult::kNulBytes;
    return;
  }
  input.size += n;
  const char* at = reinterpret_cast<const char*>(bytes);
  while (n > 0) {
    TableTextError error;
    bool bad = false;
    std::size_t took = table_text_bytes(input.text, edits, at, n, error, bad);
    if (bad && input.bad < kBadLinesKept) input.kept[input.bad] = error;
    if (bad) ++input.bad;
    at += took;
    n -= took;
  }
}

std::size_t utf8(char32_t c, std::uint8_t* out) {
  std::size_t n = 0;
  if (c < 0x80) {
    out[n++] = static_cast<std::uint8_t>(c);
    return n;
  }
  if (c < 0x800) {
    out[n++] = static_cast<std::uint8_t>(0xC0 | c >> 6);
  } else if (c < 0x10000) {
    out[n++] = static_cast<std::uint8_t>(0xE0 | c >> 12);
  } else {
    out[n++] = static_cast<std::uint8_t>(0xF0 | c >> 18);
    out[n++] = static_cast<std::uint8_t>(0x80 | (c >> 12 & 0x3F));
  }
  if (c >= 0x800) out[n++] = static_cast<std::uint8_t>(0x80 | (c >> 6 & 0x3F));
  out[n++] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
  return n;
}

bool is_high(char32_t u) { return u >= 0xD800 && u < 0xDC00; }
bool is_low(char32_t u) { return u >= 0xDC00 && u < 0xE000; }

// One UTF-16 unit, in UTF-8 at out: how many bytes (up to 6: a broken
// character's stand-in, then this one).
std::size_t utf16_unit(TableInput& input, char32_t u, std::uint8_t* out) {
  std::size_t n = 0;
  if (input.high) {
    char32_t high = input.high;
    input.high = 0;
    if (is_low(u)) return utf8(0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00), out);
    n = utf8(kReplacement, out);
  }
  if (is_high(u)) {
    input.high = static_cast<std::uint16_t>(u);
    return n;
  }
  return n + utf8(is_low(u) ? kReplacement : u, out + n);
}

// UTF-16 bytes, decoded a few characters at a time.
void utf16(TableInput& input, TableEdits& edits, const std::uint8_t* bytes, std::size_t n) {
  std::uint8_t out[64];
  std::size_t count = 0;
  for (std::size_t i = 0; i < n && input.refused == TableFileResult::kRead; ++i) {
    if (input.held_count == 0) {
      input.held[input.held_count++] = bytes[i];
      continue;
    }
    input.held_count = 0;
    std::uint8_t first = input.held[0];
    bool little = input.encoding == TableEncoding::kUtf16Le;
    char32_t unit = static_cast<char32_t>(little ? first | bytes[i] << 8 : first << 8 | bytes[i]);
    count += utf16_unit(input, unit, out + count);
    if (count + 6 > sizeof out) {
      read_text(input, edits, out, count);
      count = 0;
    }
  }
  if (input.refused == TableFileResult::kRead) read_text(input, edits, out, count);
}

// The bytes of the file once its encoding is known.
void file_bytes(TableInput& input, TableEdits& edits, const std::uint8_t* bytes, std::size_t n) {
  if (input.encoding == TableEncoding::kUtf16Le || input.encoding == TableEncoding::kUtf16Be)
    utf16(input, edits, bytes, n);
  else
    read_text(input, edits, bytes, n);
}

// Decides the encoding by the first four bytes (or all there are): a
// mark is dropped, the other bytes are the text's. UTF-32's marks are told
// apart from UTF-16's by the two NUL bytes, which no table text holds.
void decide(TableInput& input, TableEdits& edits) {
  const std::uint8_t* h = input.held;
  std::size_t n = input.held_count, mark = 2;
  bool utf32_le = n == 4 && h[0] == 0xFF && h[1] == 0xFE && h[2] == 0 && h[3] == 0;
  if (utf32_le || (n == 4 && h[0] == 0 && h[1] == 0 && h[2] == 0xFE && h[3] == 0xFF)) {
    input.encoding = TableEncoding::kBytes;
    input.refused = TableFileResult::kUtf32;
    return;
  }
  if (n >= 2 && h[0] == 0xFF && h[1] == 0xFE)
    input.encoding = TableEncoding::kUtf16Le;
  else if (n >= 2 && h[0] == 0xFE && h[1] == 0xFF)
    input.encoding = TableEncoding::kUtf16Be;
  else if (n >= 3 && h[0] == 0xEF && h[1] == 0xBB && h[2] == 0xBF)
    input.encoding = TableEncoding::kUtf8, mark = 3;
  else
    input.encoding = TableEncoding::kBytes, mark = 0;
  std::uint8_t rest[sizeof input.held];
  std::size_t rest_count = n > mark ? n - mark : 0;
  std::memcpy(rest, h + mark, rest_count);
  input.held_count = 0;
  file_bytes(input, edits, rest, rest_count);
}

}  // namespace

void start_table_input(TableInput& input, TableEdits& edits) {
  input = TableInput{};
  input.refused = TableFileResult::kRead;
  start_table_text(input.text, edits);
}

bool table_input_bytes(TableInput& input, TableEdits& edits, const std::uint8_t* bytes,
                       std::size_t n) {
  std::size_t i = 0;
  while (i < n && input.encoding == TableEncoding::kUndecided) {
    input.held[input.held_count++] = bytes[i++];
    if (input.held_count == sizeof input.held) decide(input, edits);
  }
  if (input.refused == TableFileResult::kRead && i < n) file_bytes(input, edits, bytes + i, n - i);
  return input.refused == TableFileResult::kRead;
}

TableFileResult end_table_input(TableInput& input, TableEdits& edits) {
  if (input.refused == TableFileResult::kRead && input.encoding == TableEncoding::kUndecided)
    decide(input, edits);
  if (input.refused == TableFileResult::kRead && input.held_count > 0)
    input.refused = TableFileResult::kOddUtf16;  // cut short, or no UTF-16 at all
  if (input.refused == TableFileResult::kRead && input.high) {
    // Half a UTF-16 character at the end.
    std::uint8_t out[3];
    std::size_t n = utf8(kReplacement, out);
    input.high = 0;
    input.held_count = 0;
    read_text(input, edits, out, n);
  }
  if (input.refused != TableFileResult::kRead) return input.refused;
  TableTextError error;
  if (end_table_text(input.text, edits, error)) {
    if (input.bad < kBadLinesKept) input.kept[input.bad] = error;
    ++input.bad;
  }
  return TableFileResult::kRead;
}

TableFileResult read_table_file(const char* path, TableInput& input, TableEdits& edits,
                                int& error, void (*waiting)(const char* path)) {
  start_table_input(input, edits);
  DriverFile file;
  if (!path)
    file.handle = 0;  // standard input's number on every platform
  else if ((error = file_open_read(file, path)) != 0)
    return error == kDeviceFile ? TableFileResult::kDevice : TableFileResult::kCannotOpen;
  // A FIFO without a writer would read as its end at once.
  error = path ? file_wait_readable(file, kWriterWaitMs) : 0;
  if (error == kWouldBlock) {
    if (waiting) waiting(path);
    error = file_wait_readable(file, -1);
  }
  std::uint8_t piece[kTableFilePiece];
  std::size_t got = 0;
  while (error == 0) {
    error = file_read(file, piece, sizeof piece, got);
    if (error != 0 || !table_input_bytes(input, edits, piece, got) || got != sizeof piece) break;
  }
  if (path) (void)file_close(file);  // opened for reading only: nothing to lose
  if (error != 0) return TableFileResult::kReadFailed;
  return end_table_input(input, edits);
}
