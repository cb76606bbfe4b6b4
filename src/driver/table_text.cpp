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

// error.what = prefix, the token in quotes (shortened; its bytes as they
// are but NUL, which would end the text, for the caller to show as text
// from outside), then suffix.
bool fail(TableTextError& error, const char* prefix, const Token& t, const char* suffix) {
  std::size_t at = 0;
  auto add = [&error, &at](const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n && at + 1 < sizeof error.what; ++i)
      error.what[at++] = s[i] == '\0' ? '?' : s[i];
  };
  add(prefix, std::strlen(prefix));
  add("'", 1);
  constexpr std::size_t kShown = 20;
  add(t.start, t.length < kShown ? t.length : kShown);
  if (t.length > kShown) add("...", 3);
  add("'", 1);
  add(suffix, std::strlen(suffix));
  error.what[at] = '\0';
  return false;
}

bool fail(TableTextError& error, const char* what) {
  std::size_t n = std::strlen(what);
  if (n >= sizeof error.what) n = sizeof error.what - 1;
  std::memcpy(error.what, what, n);
  error.what[n] = '\0';
  return false;
}

bool parse_line(const char* line, std::size_t n, TableEdits& edits, TableTextError& error) {
  // Any CR left (the one of a CR LF is cut off): lines that end in CR
  // alone, which would otherwise be read as one (or hidden behind a first
  // comment), or a last line that ends in one.
  if (std::memchr(line, '\r', n)) return fail(error, "a CR without LF: lines must end in LF or CR LF");
  if (const void* hash = std::memchr(line, '#', n))
    n = static_cast<std::size_t>(static_cast<const char*>(hash) - line);
  Words w = split(line, n);
  if (w.count == 0) return true;
  bool printer = is(w.token[0], kPrinterWord);
  if (!printer && !is(w.token[0], kGraphicsWord))
    return fail(error, "unknown word ", w.token[0], ": not printer or graphics");
  if (w.count < 3)
    return fail(error, printer ? "printer needs a host code and a printer code"
                               : "graphics needs an item and a code");
  if (w.more) return fail(error, "more than an entry on the line");

  unsigned index = 0, value = 0;
  if (!hex_value(w.token[1], index)) return fail(error, "bad hex number ", w.token[1], "");
  if (!hex_value(w.token[2], value)) return fail(error, "bad hex number ", w.token[2], "");
  if (printer) {
    if (index < kFirstHostCode || index >= kFirstHostCode + kPrinterEntries)
      return fail(error, "host code ", w.token[1], " outside 20-9F");
    if (value > 0xFF) return fail(error, "printer code ", w.token[2], " outside 00-FF");
    edits.printer_given[index - kFirstHostCode] = true;
    edits.printer[index - kFirstHostCode] = static_cast<std::uint8_t>(value);
  } else {
    if (index >= static_cast<unsigned>(kGraphicsItems))
      return fail(error, "item ", w.token[1], " outside 0-9");
    if (value > 0xFF) return fail(error, "code ", w.token[2], " outside 00-FF");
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
  error.line = 0;
  error.what[0] = '\0';
  return !next_bad_line(reader, edits, error);
}
