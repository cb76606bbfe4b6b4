#include "driver/table_text.h"

#include <cstring>

namespace {

constexpr unsigned kTooLarge = 0x10000;  // any number above FF is simply out of range

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

struct Token {
  const char* start;
  std::size_t length;
};

// Up to three tokens of the line and whether more follow; the comment is
// already cut off.
struct Words {
  Token token[3];
  int count;
  bool more;
};

Words split(const char* line, std::size_t n) {
  Words words{};
  std::size_t i = 0;
  for (;;) {
    while (i < n && is_blank(line[i])) ++i;
    if (i == n) return words;
    if (words.count == 3) {
      words.more = true;
      return words;
    }
    std::size_t start = i;
    while (i < n && !is_blank(line[i])) ++i;
    words.token[words.count++] = {line + start, i - start};
  }
}

bool is(const Token& t, const char* word) {
  return t.length == std::strlen(word) && std::memcmp(t.start, word, t.length) == 0;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool hex_value(const Token& t, unsigned& value) {
  value = 0;
  for (std::size_t i = 0; i < t.length; ++i) {
    int d = hex_digit(t.start[i]);
    if (d < 0) return false;
    value = value * 16 + static_cast<unsigned>(d);
    if (value > kTooLarge) value = kTooLarge;
  }
  return t.length > 0;
}

// The bad line's words, quoting t.
bool bad_token(TableTextError& error, const char* what, const Token& t, const char* after) {
  error.what = what;
  error.after = after;
  error.token_cut = t.length > kTokenShown;
  error.token_length = error.token_cut ? kTokenShown : t.length;
  std::memcpy(error.token, t.start, error.token_length);
  return false;
}

bool bad_line(TableTextError& error, const char* what) {
  error.what = what;
  error.after = nullptr;
  error.token_length = 0;
  error.token_cut = false;
  return false;
}

bool parse_line(const char* line, std::size_t n, TableEdits& edits, TableTextError& error) {
  // Any CR left (the one of a CR LF is cut off): lines that end in CR
  // alone, which would otherwise be read as one (or hidden behind a first
  // comment), or a last line that ends in one.
  if (std::memchr(line, '\r', n)) return bad_line(error, "a CR without LF: lines must end in LF or CR LF");
  if (const void* hash = std::memchr(line, '#', n))
    n = static_cast<std::size_t>(static_cast<const char*>(hash) - line);
  Words w = split(line, n);
  if (w.count == 0) return true;
  bool printer = is(w.token[0], kPrinterWord);
  if (!printer && !is(w.token[0], kGraphicsWord))
    return bad_token(error, "unknown word ", w.token[0], ": not printer or graphics");
  if (w.count < 3)
    return bad_line(error, printer ? "printer needs a host code and a printer code"
                               : "graphics needs an item and a code");
  if (w.more) return bad_line(error, "more than an entry on the line");

  unsigned index = 0, value = 0;
  if (!hex_value(w.token[1], index)) return bad_token(error, "bad hex number ", w.token[1], "");
  if (!hex_value(w.token[2], value)) return bad_token(error, "bad hex number ", w.token[2], "");
  if (printer) {
    if (index < kFirstHostCode || index >= kFirstHostCode + kPrinterEntries)
      return bad_token(error, "host code ", w.token[1], " outside 20-9F");
    if (value > 0xFF) return bad_token(error, "printer code ", w.token[2], " outside 00-FF");
    edits.printer_given[index - kFirstHostCode] = true;
    edits.printer[index - kFirstHostCode] = static_cast<std::uint8_t>(value);
  } else {
    if (index >= static_cast<unsigned>(kGraphicsItems))
      return bad_token(error, "item ", w.token[1], " outside 0-9");
    if (value > 0xFF) return bad_token(error, "code ", w.token[2], " outside 00-FF");
    edits.graphics_given[index] = true;
    edits.graphics[index] = static_cast<std::uint8_t>(value);
  }
  return true;
}

}  // namespace

void start_table_text(TableText& reader, const char* text, std::size_t n, TableEdits& edits) {
  reader = {text, n, 0, 0};
  std::memset(&edits, 0, sizeof edits);
}

bool next_bad_line(TableText& reader, TableEdits& edits, TableTextError& error) {
  while (reader.at < reader.n) {
    const char* line = reader.text + reader.at;
    std::size_t left = reader.n - reader.at;
    const void* nl = std::memchr(line, '\n', left);
    std::size_t length = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - line) : left;
    reader.at += length + 1;
    ++reader.line;
    if (nl && length > 0 && line[length - 1] == '\r') --length;  // CR LF
    if (!parse_line(line, length, edits, error)) {
      error.line = reader.line;
      return true;
    }
  }
  return false;
}

bool parse_table_text(const char* text, std::size_t n, TableEdits& edits, TableTextError& error) {
  TableText reader;
  start_table_text(reader, text, n, edits);
  bad_line(error, "");
  error.line = 0;
  return !next_bad_line(reader, edits, error);
}
