// The table text reader: what each good line sets, and the line number and
// message of each kind of bad line.
#include "driver/table_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// One parse's answer with both outputs, so that a test can check edits and error together.
struct Parsed {
  bool ok;
  TableEdits edits;
  TableTextError error;
};

Parsed parse(const std::string& text) {
  // Zeroing everything first means that a flag found set later was set by the reader. The size is
  // passed along, so a NUL inside the text does not end it.
  Parsed p{};
  p.ok = parse_table_text(text.data(), text.size(), p.edits, p.error);
  return p;
}

// The message the reader's parts make: what, then the quoted token and
// after.
std::string message_of(const TableTextError& e) {
  std::string m = e.what;
  if (e.after) m += "'" + std::string(e.token, e.token_length) + (e.token_cut ? "...'" : "'") + e.after;
  return m;
}

// Counts entries, not lines: two lines for host code 41 set the same flag and count once.
int given_count(const TableEdits& e) {
  int n = 0;
  for (bool g : e.printer_given) n += g;
  for (bool g : e.graphics_given) n += g;
  return n;
}

TEST(TableText, GoodLinesSetTheirEntriesOnly) {
  struct Case {
    const char* text;
    int host;  // -1: a graphics item
    int index;
    int value;
  };
  const Case cases[] = {
      {"printer 20 41\n", 0x20, 0, 0x41},
      {"printer 9f ff", 0x9F, 0, 0xFF},                // no newline at the end, lower case
      {"printer 9F 00\n", 0x9F, 0, 0x00},
      {"  printer\t41   042  \r\n", 0x41, 0, 0x42},    // blanks, leading zero, CR LF
      {"printer 41 42# touching comment\n", 0x41, 0, 0x42},
      {"# heading\n\n   \n\t\nprinter 5C 9b   # bslash\n", 0x5C, 0, 0x9B},
      {"printer 41 10\nprinter 41 20\n", 0x41, 0, 0x20},  // the later line wins
      {"graphics 0 0\n", -1, 0, 0x00},
      {"graphics 9 Fe\n", -1, 9, 0xFE},
      {"graphics 09 c4\n", -1, 9, 0xC4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Parsed p = parse(c.text);
    ASSERT_TRUE(p.ok) << p.error.line << ": " << message_of(p.error);
    EXPECT_EQ(given_count(p.edits), 1);
    if (c.host >= 0) {
      EXPECT_TRUE(p.edits.printer_given[c.host - 0x20]);
      EXPECT_EQ(p.edits.printer[c.host - 0x20], c.value);
    } else {
      EXPECT_TRUE(p.edits.graphics_given[c.index]);
      EXPECT_EQ(p.edits.graphics[c.index], c.value);
    }
  }
}

// A text without entries is a success, not an error, whether it is empty or has only blanks, line
// ends and comments.
TEST(TableText, EmptyAndCommentOnlyTextsSetNothing) {
  for (const char* text : {"", "\n", "# only a comment", "\r\n  \t\n# a\n#b\n"}) {
    Parsed p = parse(text);
    EXPECT_TRUE(p.ok) << text;
    EXPECT_EQ(given_count(p.edits), 0) << text;
  }
}

TEST(TableText, EachBadLineNamesItsLineAndWhatIsWrong) {
  struct Case {
    std::string text;
    unsigned line;
    std::string what;
  };
  const Case cases[] = {
      {"printr 41 42\n", 1, "unknown word 'printr': not printer or graphics"},
      {"PRINTER 41 42\n", 1, "unknown word 'PRINTER': not printer or graphics"},
      {"41 42\n", 1, "unknown word '41': not printer or graphics"},
      {"printer 4G 42\n", 1, "bad hex number '4G'"},
      {"printer 41 0x42\n", 1, "bad hex number '0x42'"},
      {"printer 41 -1\n", 1, "bad hex number '-1'"},
      {"graphics x 41\n", 1, "bad hex number 'x'"},
      {"printer 1F 41\n", 1, "host code '1F' outside 20-9F"},
      {"printer A0 41\n", 1, "host code 'A0' outside 20-9F"},
      {"printer 100000000000000000020 41\n", 1,
       "host code '10000000000000000002...' outside 20-9F"},
      // Cut off only beyond 20 bytes: one of 20 is shown whole.
      {"printer 10000000000000000002 41\n", 1, "host code '10000000000000000002' outside 20-9F"},
      {"graphics A 41\n", 1, "item 'A' outside 0-9"},
      {"graphics 10 41\n", 1, "item '10' outside 0-9"},
      {"printer 41 100\n", 1, "printer code '100' outside 00-FF"},
      {"graphics 1 1FF\n", 1, "code '1FF' outside 00-FF"},
      {"printer 41\n", 1, "printer needs a host code and a printer code"},
      {"printer # 41 42\n", 1, "printer needs a host code and a printer code"},
      {"graphics 1\n", 1, "graphics needs an item and a code"},
      {"printer 41 42 43\n", 1, "more than an entry on the line"},
      // The token as the line holds it, for the console to show as text
      // from outside, a NUL too (shown as '?').
      {"printer \x1b[2J 41\n", 1, "bad hex number '\x1b[2J'"},
      {"printer M\xc3\xbc\x9b 41\n", 1, "bad hex number 'M\xc3\xbc\x9b'"},
      {std::string("printer 4\0G 41\n", 16), 1, std::string("bad hex number '4\0G'", 20)},
      // A long token is cut before a UTF-8 character that would not fit.
      {"printer 4444444444444444444\xc3\xa9 41\n", 1, "bad hex number '4444444444444444444...'"},
      {"printer 444444444444444444\xe2\x82\xac 41\n", 1, "bad hex number '444444444444444444...'"},
      {"printer 44444444444444444444\xc3\xa9 41\n", 1, "bad hex number '44444444444444444444...'"},
      // Lines that end in CR alone, which would read as one line, or as
      // nothing behind a first comment.
      {"printer 41 42\rprinter 43 44\r", 1, "a CR without LF: lines must end in LF or CR LF"},
      {"# heading\rprinter 41 42\r", 1, "a CR without LF: lines must end in LF or CR LF"},
      {"printer 41 42\r\nprinter 43\r44\r\n", 2, "a CR without LF: lines must end in LF or CR LF"},
      // A CR that no LF follows at once ends a line too, the last one's or
      // one before blanks.
      {"printer 41 42\r", 1, "a CR without LF: lines must end in LF or CR LF"},
      {"printer 41 42\r\r\n", 1, "a CR without LF: lines must end in LF or CR LF"},
      {"printer 41 42\r\n\r", 2, "a CR without LF: lines must end in LF or CR LF"},
      {"printer 41 42\r \t\n", 1, "a CR without LF: lines must end in LF or CR LF"},
      // The first bad line counts, after comments, blanks and good lines.
      {"# c\n\nprinter 41 42\r\ngraphics 3 C4\nprinter 41 4x\nbad\n", 5, "bad hex number '4x'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Parsed p = parse(c.text);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error.line, c.line);
    EXPECT_EQ(message_of(p.error), c.what);
  }
}

TEST(TableText, CrLfIsALineEndAfterBlanksToo) {
  for (const char* text : {"printer 41 42\r\n", "printer 41 42 \t\r\n", "printer 41 42\r\n\r\n"}) {
    Parsed p = parse(text);
    EXPECT_TRUE(p.ok) << message_of(p.error);
    EXPECT_EQ(p.edits.printer[0x41 - 0x20], 0x42);
  }
}

TEST(TableText, EveryBadLineIsFoundInTurnAndTheGoodOnesStillSet) {
  const std::string text = "bad\nprinter 41 42\n\nprinter 4G 00\r\ngraphics 3 C4\ngraphics 1 2 3";
  TableText reader;
  TableEdits edits;
  TableTextError error{};
  start_table_text(reader, edits);
  std::vector<std::pair<unsigned, std::string>> bad;
  for (char c : text)
    if (table_text_byte(reader, edits, c, error)) bad.emplace_back(error.line, message_of(error));
  if (end_table_text(reader, edits, error)) bad.emplace_back(error.line, message_of(error));
  const std::vector<std::pair<unsigned, std::string>> expected = {
      {1, "unknown word 'bad': not printer or graphics"},
      {4, "bad hex number '4G'"},
      {6, "more than an entry on the line"},
  };
  EXPECT_EQ(bad, expected);
  EXPECT_EQ(given_count(edits), 2);
  EXPECT_EQ(edits.printer[0x41 - 0x20], 0x42);
  EXPECT_EQ(edits.graphics[3], 0xC4);
  EXPECT_FALSE(end_table_text(reader, edits, error)) << "the end stays the end";
}

TEST(TableText, ABadLastLineWithoutNewlineIsCounted) {
  Parsed p = parse("printer 41 42\n\ngraphics 1 1 1");
  EXPECT_FALSE(p.ok);
  // The blank second line is counted, and the third is complete although the text stops without a
  // newline.
  EXPECT_EQ(p.error.line, 3u);
}

}  // namespace
