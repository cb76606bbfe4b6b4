#include "driver/table_text.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr unsigned kTooLarge = 0x10000;  // any number above FF is simply out of range

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void token_byte(TableToken& t, char c) {
  if (t.length < sizeof t.start) t.start[t.length] = c;
  ++t.length;
  int d = hex_digit(c);
  if (d < 0) t.hex = false;
  t.value = t.value * 16 + static_cast<unsigned>(d < 0 ? 0 : d);
  if (t.value > kTooLarge) t.value = kTooLarge;
}

bool is(const TableToken& t, const char* word) {
  std::size_t n = std::strlen(word);
  return t.length == n && std::memcmp(t.start, word, n) == 0;
}

bool bad_line(TableTextError& error, const char* what) {
  error.what = what;
  error.after = nullptr;
  error.token_length = 0;
  error.token_cut = false;
  return false;
}

// Where a token is cut inside a UTF-8 sequence, the cut goes before it: no
// broken character at the end of the quote. s holds kTokenShown + 1 bytes.
std::size_t utf8_cut(const char* s) {
  std::size_t n = kTokenShown;
  auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  if (!continuation(s[n])) return n;
  for (std::size_t back = 1; back <= 3; ++back) {
    unsigned char lead = static_cast<unsigned char>(s[n - back]);
    if (continuation(static_cast<char>(lead))) continue;
    std::size_t length = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return lead >= 0xC0 && lead < 0xF8 && length > back ? n - back : n;
  }
  return n;
}

// The bad line's words, quoting t.
bool bad_line(TableTextError& error, const char* what, const TableToken& t, const char* after) {
  error.what = what;
  error.after = after;
  error.token_cut = t.length > kTokenShown;
  std::size_t kept = error.token_cut ? utf8_cut(t.start) : t.length;
  std::memcpy(error.token, t.start, kept);
  error.token_length = kept;
  return false;
}

// The line just ended, its tokens read.
bool parse_line(const TableText& r, TableEdits& edits, TableTextError& error) {
  // Any CR but the one of a CR LF: lines that end in CR alone, which would
  // otherwise be read as one (or hidden behind a first comment), or a last
  // line that ends in one.
  // An invisible character that would make an unknown word of an entry.
  if (r.mark) return bad_line(error, "a byte order mark inside the file: two files joined?");
  if (r.cr_alone) return bad_line(error, "a CR without LF: lines must end in LF or CR LF");
  if (r.count == 0) return true;
  const TableToken* w = r.token;
  bool printer = is(w[0], kPrinterWord);
  if (!printer && !is(w[0], kGraphicsWord))
    return bad_line(error, "unknown word ", w[0], ": not printer or graphics");
  if (r.count < 3)
    return bad_line(error, printer ? "printer needs a host code and a printer code"
                                 : "graphics needs an item and a code");
  if (r.more) return bad_line(error, "more than an entry on the line");

  for (int i : {1, 2})
    if (!w[i].hex || w[i].length == 0) return bad_line(error, "bad hex number ", w[i], "");
  unsigned index = w[1].value, value = w[2].value;
  if (printer) {
    if (index < kFirstHostCode || index >= kFirstHostCode + kPrinterEntries)
      return bad_line(error, "host code ", w[1], " outside 20-9F");
    if (value > 0xFF) return bad_line(error, "printer code ", w[2], " outside 00-FF");
    edits.printer_given[index - kFirstHostCode] = true;
    edits.printer[index - kFirstHostCode] = static_cast<std::uint8_t>(value);
  } else {
    if (index >= static_cast<unsigned>(kGraphicsItems))
      return bad_line(error, "item ", w[1], " outside 0-9");
    if (value > 0xFF) return bad_line(error, "code ", w[2], " outside 00-FF");
    edits.graphics_given[index] = true;
    edits.graphics[index] = static_cast<std::uint8_t>(value);
  }
  return true;
}

void start_line(TableText& reader) {
  unsigned line = reader.line;
  reader = TableText{};
  reader.line = line;
}

// Ends the line being read; true when it is bad.
bool end_line(TableText& reader, TableEdits& edits, TableTextError& error) {
  ++reader.line;
  bool good = parse_line(reader, edits, error);
  start_line(reader);
  if (good) return false;
  error.line = reader.line;
  return true;
}

}  // namespace

void start_table_text(TableText& reader, TableEdits& edits) {
  reader = TableText{};
  std::memset(&edits, 0, sizeof edits);
}

bool table_text_byte(TableText& reader, TableEdits& edits, char c, TableTextError& error) {
  if (c == '\n') return end_line(reader, edits, error);
  TableText& r = reader;
  r.begun = true;
  if (r.cr) r.cr_alone = true;
  r.cr = c == '\r';
  if (r.comment) return false;
  if (c == '#' || is_blank(c)) {
    r.comment = c == '#';
    r.in_token = false;
    r.mark_bytes = 0;
    return false;
  }
  if (!r.in_token) {
    r.in_token = true;
    if (r.count == 3) r.more = true;
    else r.token[r.count++] = TableToken{{}, 0, 0, true};
  }
  if (!r.more) token_byte(r.token[r.count - 1], c);
  constexpr unsigned char kMark[] = {0xEF, 0xBB, 0xBF};
  auto b = static_cast<unsigned char>(c);
  r.mark_bytes = static_cast<unsigned char>(b == kMark[r.mark_bytes] ? r.mark_bytes + 1 : b == kMark[0] ? 1 : 0);
  if (r.mark_bytes == sizeof kMark) {
    r.mark = true;
    r.mark_bytes = 0;
  }
  return false;
}

std::size_t table_text_bytes(TableText& reader, TableEdits& edits, const char* text, std::size_t n,
                             TableTextError& error, bool& bad) {
  bad = false;
  for (std::size_t i = 0; i < n;) {
    if (reader.comment && text[i] != '\n') {
      // Only a CR matters in a comment: one that the LF does not follow.
      const void* nl = std::memchr(text + i, '\n', n - i);
      std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text) : n;
      const void* cr = std::memchr(text + i, '\r', end - i);
      if (reader.cr || (cr && cr != text + end - 1)) reader.cr_alone = true;
      reader.cr = text[end - 1] == '\r';
      i = end;
      continue;
    }
    if (table_text_byte(reader, edits, text[i++], error)) {
      bad = true;
      return i;
    }
  }
  return n;
}

bool end_table_text(TableText& reader, TableEdits& edits, TableTextError& error) {
  if (reader.cr) reader.cr_alone = true;
  return reader.begun && end_line(reader, edits, error);
}

bool parse_table_text(const char* text, std::size_t n, TableEdits& edits, TableTextError& error) {
  TableText reader;
  start_table_text(reader, edits);
  error = TableTextError{};
  bool bad = false;
  table_text_bytes(reader, edits, text, n, error, bad);
  return !bad && !end_table_text(reader, edits, error);
}
