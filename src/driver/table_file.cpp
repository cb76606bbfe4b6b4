#include "driver/table_file.h"

#include "driver/file_io.h"
#include "platform_facts.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;  // for a broken UTF-16 character

// One byte of the decoded text.
void text_byte(TableInput& input, TableEdits& edits, std::uint8_t byte) {
  if (++input.size > kMaxTableText) {
    input.refused = TableFileResult::kTooLarge;
    return;
  }
  TableTextError error;
  if (!table_text_byte(input.text, edits, static_cast<char>(byte), error)) return;
  if (input.bad < kBadLinesKept) input.kept[input.bad] = error;
  ++input.bad;
}

void text_character(TableInput& input, TableEdits& edits, char32_t c) {
  std::uint8_t utf8[4];
  std::size_t n = 0;
  if (c < 0x80) {
    utf8[n++] = static_cast<std::uint8_t>(c);
  } else if (c < 0x800) {
    utf8[n++] = static_cast<std::uint8_t>(0xC0 | c >> 6);
  } else if (c < 0x10000) {
    utf8[n++] = static_cast<std::uint8_t>(0xE0 | c >> 12);
  } else {
    utf8[n++] = static_cast<std::uint8_t>(0xF0 | c >> 18);
    utf8[n++] = static_cast<std::uint8_t>(0x80 | (c >> 12 & 0x3F));
  }
  if (c >= 0x800) utf8[n++] = static_cast<std::uint8_t>(0x80 | (c >> 6 & 0x3F));
  if (c >= 0x80) utf8[n++] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
  for (std::size_t i = 0; i < n && input.refused == TableFileResult::kRead; ++i)
    text_byte(input, edits, utf8[i]);
}

bool is_high(char32_t u) { return u >= 0xD800 && u < 0xDC00; }
bool is_low(char32_t u) { return u >= 0xDC00 && u < 0xE000; }

void utf16_unit(TableInput& input, TableEdits& edits, char32_t u) {
  if (input.high) {
    char32_t high = input.high;
    input.high = 0;
    if (is_low(u)) {
      text_character(input, edits, 0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00));
      return;
    }
    text_character(input, edits, kReplacement);
  }
  if (is_high(u))
    input.high = static_cast<std::uint16_t>(u);
  else
    text_character(input, edits, is_low(u) ? kReplacement : u);
}

// A byte of the file once its encoding is known.
void file_byte(TableInput& input, TableEdits& edits, std::uint8_t byte) {
  switch (input.encoding) {
    case TableEncoding::kBytes:
      // NUL bytes are no text: most likely UTF-16 without its mark.
      if (byte == 0) {
        input.refused = TableFileResult::kNulBytes;
        return;
      }
      [[fallthrough]];
    case TableEncoding::kUtf8:
      text_byte(input, edits, byte);
      return;
    case TableEncoding::kUtf16Le:
    case TableEncoding::kUtf16Be:
      if (input.held_count == 0) {
        input.held[input.held_count++] = byte;
        return;
      }
      input.held_count = 0;
      utf16_unit(input, edits,
                 static_cast<char32_t>(input.encoding == TableEncoding::kUtf16Le
                                           ? input.held[0] | byte << 8
                                           : input.held[0] << 8 | byte));
      return;
    case TableEncoding::kUndecided:
      return;
  }
}

// Decides the encoding by the first three bytes (or all there are): a
// mark is dropped, the other bytes are the text's.
void decide(TableInput& input, TableEdits& edits) {
  const std::uint8_t* h = input.held;
  std::size_t n = input.held_count, mark = 2;
  if (n >= 2 && h[0] == 0xFF && h[1] == 0xFE)
    input.encoding = TableEncoding::kUtf16Le;
  else if (n >= 2 && h[0] == 0xFE && h[1] == 0xFF)
    input.encoding = TableEncoding::kUtf16Be;
  else if (n == 3 && h[0] == 0xEF && h[1] == 0xBB && h[2] == 0xBF)
    input.encoding = TableEncoding::kUtf8, mark = 3;
  else
    input.encoding = TableEncoding::kBytes, mark = 0;
  std::uint8_t rest[sizeof input.held];
  std::size_t rest_count = n > mark ? n - mark : 0;
  for (std::size_t i = 0; i < rest_count; ++i) rest[i] = h[mark + i];
  input.held_count = 0;
  for (std::size_t i = 0; i < rest_count && input.refused == TableFileResult::kRead; ++i)
    file_byte(input, edits, rest[i]);
}

}  // namespace

void start_table_input(TableInput& input, TableEdits& edits) {
  input = TableInput{};
  input.refused = TableFileResult::kRead;
  start_table_text(input.text, edits);
}

bool table_input_bytes(TableInput& input, TableEdits& edits, const std::uint8_t* bytes,
                       std::size_t n) {
  for (std::size_t i = 0; i < n && input.refused == TableFileResult::kRead; ++i) {
    if (input.encoding == TableEncoding::kUndecided) {
      input.held[input.held_count++] = bytes[i];
      if (input.held_count == sizeof input.held) decide(input, edits);
    } else {
      file_byte(input, edits, bytes[i]);
    }
  }
  return input.refused == TableFileResult::kRead;
}

TableFileResult end_table_input(TableInput& input, TableEdits& edits) {
  if (input.refused == TableFileResult::kRead && input.encoding == TableEncoding::kUndecided)
    decide(input, edits);
  if (input.refused == TableFileResult::kRead) {
    // Half a UTF-16 character at the end.
    if (input.high || input.held_count > 0) text_character(input, edits, kReplacement);
    input.high = 0;
    input.held_count = 0;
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
                                int& error) {
  start_table_input(input, edits);
  DriverFile file;
  if (!path)
    file.handle = 0;  // standard input's number on every platform
  else if ((error = file_open_read(file, path)) != 0)
    return TableFileResult::kCannotOpen;
  std::uint8_t piece[kTableFilePiece];
  std::size_t got = 0;
  do {
    error = file_read(file, piece, sizeof piece, got);
  } while (error == 0 && table_input_bytes(input, edits, piece, got) && got == sizeof piece);
  if (path) (void)file_close(file);  // opened for reading only: nothing to lose
  if (error != 0) return TableFileResult::kReadFailed;
  return end_table_input(input, edits);
}
