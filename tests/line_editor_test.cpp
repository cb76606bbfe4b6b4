// The key decoder and the line editor on the in-memory terminal playing a
// keyboard and a screen: what each sequence of typed bytes gives, and what
// the screen is sent for it.
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/key_decoder.h"
#include "console/reply.h"
#include "console/terminal.h"
#include "console/terminal_memory.h"

namespace {

// Runs typed input, mostly from tables, through the key reader, the line editor, the token reader
// and the key echo. Each run is a Typing that start() loads into the terminal and console the
// tests share, so start() has to come before the first read and again for each case. The decoder
// tests then compare key codes and account for the bytes; most of the editor and echo tests flush
// the output and compare what reached the terminal. An event's offset counts the bytes ahead of
// it: {1, kInputTimedOut} falls between the first byte and the second.
struct Typing {
  std::string bytes;
  std::vector<std::pair<std::size_t, int>> events = {};  // pauses, stops
  bool utf8 = true;
  int columns = 80;
};

// With keyboard false the same bytes come as from a pipe, and the tests then expect them
// undecoded. reset_console() runs last, when the bytes, the width, the character set and the
// events are all in place.
void start(const Typing& t, bool keyboard = true) {
  memory_terminal_reset(t.bytes);
  memory_terminal_set_keyboard(keyboard, t.columns);
  memory_terminal_set_utf8(t.utf8);
  for (const auto& [offset, what] : t.events) memory_terminal_add_event(offset, what);
  reset_console();
}

struct KeyCase {
  const char* name;
  Typing typed;
  std::vector<int> codes;  // each key read, the end of input last
};

TEST(KeyDecoder, MakesWholeKeysOfTheBytes) {
  // The character codes are the decoded UTF-8 values: C3 A9 gives 3 * 40h + 29h = E9h, one key for
  // two bytes. F4 90 80 80 would give 110000h, one past the limit, so it is no character, and each
  // of its four bytes becomes a kBadKey of its own. A resume that falls inside a key is reported
  // after that key, never in the middle of it.
  const KeyCase cases[] = {
      {"plain bytes", {"a\t\r\x7f"}, {'a', '\t', '\r', 0x7F}},
      {"utf-8 characters", {"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"},
       {kCharKey + 0xE9, kCharKey + 0x4E2D, kCharKey + 0x1F600}},
      {"a broken character leaves the byte that broke it", {"\xc3z"}, {kBadKey, 'z'}},
      {"overlong and surrogate forms are no characters",
       {"\xc0\xaf\xe0\x80\x80\xed\xa0\x80"},
       {kBadKey, kBadKey, kBadKey, kBadKey, kBadKey, kBadKey, kBadKey, kBadKey}},
      {"nothing above U+10FFFF", {"\xf4\x90\x80\x80"}, {kBadKey, kBadKey, kBadKey, kBadKey}},
      {"cursor and function keys", {"\x1b[A\x1bOQ\x1b[15~\x1b[1;5B"},
       {kSequenceKey, kSequenceKey, kSequenceKey, kSequenceKey}},
      // 40 and 7E, the first and last final bytes, end a sequence; 3F and
      // 20 (parameter and intermediate bytes) do not.
      {"a sequence ends at @ or ~", {"\x1b[2@x\x1b[?1 @y\x1b[~z"},
       {kSequenceKey, 'x', kSequenceKey, 'y', kSequenceKey, 'z'}},
      {"a key right after ESC is a key of its own, however soon",
       {"\x1bx\x1b\xc3\xa9\x1b\r\x1b\x7f"},
       {0x1B, 'x', 0x1B, kCharKey + 0xE9, 0x1B, '\r', 0x1B, 0x7F}},
      {"a lone ESC before a pause", {"\x1bq", {{1, kInputTimedOut}}}, {0x1B, 'q'}},
      {"ESC ESC: the first is a key", {"\x1b\x1b[B"}, {0x1B, kSequenceKey}},
      {"a sequence cut by the end of input", {"\x1b["}, {kSequenceKey}},
      {"a sequence cut by a control byte", {"\x1b[1\n"}, {kSequenceKey, '\n'}},
      {"a stop and continue inside a key does not cut it",
       {"\x1bOQ\xc3\xa9", {{2, kInputResumed}, {4, kInputResumed}}},
       {kSequenceKey, kResumedKey, kCharKey + 0xE9, kResumedKey}},
      {"without a UTF-8 locale every byte is a key", {"\xc3\xa9\x9b", {}, false},
       {0xC3, 0xA9, 0x9B}},
      {"a stop and continue comes between keys", {"ab", {{1, kInputResumed}}},
       {'a', kResumedKey, 'b'}},
  };
  for (const KeyCase& c : cases) {
    start(c.typed);
    std::vector<int> got;
    std::string bytes;
    for (;;) {
      Key key;
      read_decoded_key(key);
      // Leaves before the code is recorded, so the expected lists hold only the keys that come
      // ahead of kInputEnded.
      if (key.code == kInputEnded) break;
      got.push_back(key.code);
      bytes.append(reinterpret_cast<const char*>(key.bytes), key.length);
    }
    EXPECT_EQ(got, c.codes) << c.name;
    // Joining the bytes shows what the codes alone cannot: a kBadKey still carries its byte, and a
    // kResumedKey carries none, or the sum would differ from what was typed.
    EXPECT_EQ(bytes, c.typed.bytes) << c.name << ": every byte is in exactly one key";
  }
}

// Sequences of any length and kind, as a terminal ends them: a long one
// never spills its tail as typed keys.
TEST(KeyDecoder, SwallowsAWholeSequenceOfAnyLength) {
  // 105 bytes and 304 bytes. Neither string has its terminator or next key yet, except that
  // long_csi already ends in its final byte C; each case adds the ending it tests.
  const std::string long_csi = "\x1b[" + std::string(100, '1') + ";5C";
  const std::string long_osc = "\x1b]0;" + std::string(300, 'x');
  // A hex escape takes in every hex digit after it, so "\x07" "c" must stay two literals: joined,
  // they would be the one byte 7C. The string with a zero byte gives its length, 15, because
  // without it the text would stop at that zero. CAN and SUB belong to the sequence they cancel,
  // while an ESC that cuts one short starts the next key.
  const KeyCase cases[] = {
      {"a CSI to its final byte", {long_csi + "z"}, {kSequenceKey, 'z'}},
      {"an OSC to BEL", {long_osc + "\x07z"}, {kSequenceKey, 'z'}},
      {"an OSC to ST", {long_osc + "\x1b\\z"}, {kSequenceKey, 'z'}},
      {"a DCS, an APC and a PM", {"\x1bP1$r0m\x1b\\a\x1b_Gi=1;OK\x1b\\b\x1b^pm text\x07" "c"},
       {kSequenceKey, 'a', kSequenceKey, 'b', kSequenceKey, 'c'}},
      {"a string holds any byte but its ends", {std::string("\x1b]2;\r\n[A;\x9c\xc3\0\x01\x07z", 15)},
       {kSequenceKey, 'z'}},
      {"CAN and SUB cancel a CSI", {"\x1b[12\x18" "a\x1b[3;\x1a" "b"},
       {kSequenceKey, 'a', kSequenceKey, 'b'}},
      {"CAN and SUB cancel a string", {"\x1b]0;t\x18" "a\x1bPq\x1a" "b"},
       {kSequenceKey, 'a', kSequenceKey, 'b'}},
      {"a new ESC ends a CSI and begins a key", {"\x1b[12\x1b[Az\x1b[1\x1bq"},
       {kSequenceKey, kSequenceKey, 'z', kSequenceKey, 0x1B, 'q'}},
      {"a new ESC ends a string and begins a key", {long_osc + "\x1b[Az" + long_osc + "\x1bq"},
       {kSequenceKey, kSequenceKey, 'z', kSequenceKey, 0x1B, 'q'}},
      {"a pause drops what came of a CSI", {"\x1b[12;" "5C", {{5, kInputTimedOut}}}, {kSequenceKey, '5', 'C'}},
      {"a pause drops what came of a string", {long_osc + "ab\x07", {{long_osc.size(), kInputTimedOut}}},
       {kSequenceKey, 'a', 'b', 0x07}},
      {"a pause after a string's ESC", {"\x1b]0;t\x1b" "\\z", {{6, kInputTimedOut}}}, {kSequenceKey, '\\', 'z'}},
      {"the end of input inside a string", {long_osc + "\x1b"}, {kSequenceKey}},
  };
  for (const KeyCase& c : cases) {
    start(c.typed);
    std::vector<int> got;
    std::string bytes;  // each key's bytes, and for a long one as many of the typed ones as it had no room for
    for (;;) {
      Key key;
      read_decoded_key(key);
      if (key.code == kInputEnded) break;
      got.push_back(key.code);
      EXPECT_LE(key.length, kKeyBytesMax) << c.name;
      bytes.append(reinterpret_cast<const char*>(key.bytes), key.length);
      // The append above has already moved bytes.size() past the part the key kept, so this takes
      // the next key.beyond bytes from the typed text. Only their number is tested: for the
      // 105-byte CSI, length and beyond must add up to 105 for the 'z' to land in its place.
      bytes += c.typed.bytes.substr(bytes.size(), key.beyond);
    }
    EXPECT_EQ(got, c.codes) << c.name;
    EXPECT_EQ(bytes, c.typed.bytes) << c.name << ": every byte is in exactly one key";
  }
}

// C3 A9 stays two keys although utf8 is on, and the bytes above 7F come back as positive values,
// C3h and A9h.
TEST(KeyDecoder, FromAPipeEveryByteIsAKeyAsItCame) {
  start({"\x1b[A\xc3\xa9"}, false);
  std::vector<int> got;
  for (int key = read_key(); key != kEndOfInput; key = read_key()) got.push_back(key);
  EXPECT_EQ(got, (std::vector<int>{0x1B, '[', 'A', 0xC3, 0xA9}));
}

// An entered line ends in '\n' whether CR or LF was typed; one cut by the end of input has no
// '\n', and a cancelled one is empty.
struct LineCase {
  const char* name;
  Typing typed;
  LineEnd end;
  std::string line;
  std::string shown;  // everything sent to the screen after the prompt
};

TEST(LineEditor, EditsTheLineAndShowsIt) {
  // Taking back a character sends a backspace, a blank and a backspace for each column it covers,
  // so a wide one needs two of each. On 10 columns the prompt takes 2 and the last stays free,
  // which leaves 7 characters; on 4 columns the same sum would leave 1, yet 6 are still taken.
  const LineCase cases[] = {
      {"typed and entered", {"5C 9B\r"}, LineEnd::kEntered, "5C 9B\n", "5C 9B\n"},
      {"LF ends it too", {"41\n"}, LineEnd::kEntered, "41\n", "41\n"},
      {"DEL and Ctrl-H take back one character each", {"5D\x7f" "C4\b1\n"},
       LineEnd::kEntered, "5C1\n", "5D\b \bC4\b \b1\n"},
      {"a character of several bytes goes back whole", {"4\xc3\xa9\x7f" "1\n"},
       LineEnd::kEntered, "41\n", "4\xc3\xa9\b \b" "1\n"},
      {"a wide character goes back over both its columns", {"\xe4\xb8\xad\x7f\n"},
       LineEnd::kEntered, "\n", "\xe4\xb8\xad\b\b  \b\b\n"},
      {"Ctrl-U takes back the line", {"12\x15" "3\n"}, LineEnd::kEntered, "3\n",
       "12\b \b\b \b3\n"},
      {"Backspace on an empty line does nothing", {"\x7f" "1\n"}, LineEnd::kEntered, "1\n",
       "1\n"},
      {"escape sequences change nothing", {"5\x1b[D\x1b[A\x1bOQC\n"}, LineEnd::kEntered,
       "5C\n", "5C\n"},
      {"a lone ESC changes nothing", {"\x1b" "5\n", {{1, kInputTimedOut}}}, LineEnd::kEntered,
       "5\n", "5\n"},
      {"a key typed right after ESC is typed", {"\x1b" "CD\n"}, LineEnd::kEntered, "CD\n",
       "CD\n"},
      {"a long sequence leaves nothing of itself", {"\x1b[" + std::string(40, '1') + ";5C" "41\n"},
       LineEnd::kEntered, "41\n", "41\n"},
      {"a reply of a terminal's, a string, leaves nothing either",
       {"\x1b]11;rgb:0000/0000/0000\x1b\\" "41\n"}, LineEnd::kEntered, "41\n", "41\n"},
      {"control keys without a meaning change nothing", {"\x07\x01" "5\x9b\x1f\n", {}, false},
       LineEnd::kEntered, "5\n", "5\n"},
      {"Tab is a blank, as a space is", {"41\t42\x7f" "3\n"}, LineEnd::kEntered, "41 43\n",
       "41 42\b \b3\n"},
      {"undecodable bytes change nothing", {"5\xff\xc3\n"}, LineEnd::kEntered, "5\n", "5\n"},
      {"Ctrl-D on an empty line cancels", {"\x04" "rest"}, LineEnd::kCancelled, "", ""},
      {"Ctrl-D after text changes nothing", {"5\x04\n"}, LineEnd::kEntered, "5\n", "5\n"},
      {"the end of input", {"5C"}, LineEnd::kEnded, "5C", "5C"},
      {"the line stops at the screen's last column", {"123456789\n", {}, true, 10},
       LineEnd::kEntered, "1234567\n", "1234567\n"},
      {"a prompt at the screen's edge still leaves room for a reply", {"123456789\n", {}, true, 4},
       LineEnd::kEntered, "123456\n", "123456\n"},
      {"a continue shows the prompt and the line again", {"5C\n", {{1, kInputResumed}}},
       LineEnd::kEntered, "5C\n", "5\r> 5C\n"},
      {"the same in a single-byte character set", {"\xe9\xa9\x7f" "1\n", {{3, kInputResumed}}, false},
       LineEnd::kEntered, "\xe9" "1\n", "\xe9\xa9\b \b\r> \xe9" "1\n"},
  };
  for (const LineCase& c : cases) {
    start(c.typed);
    print("> ");
    // The prompt has to reach the terminal before its output is measured, or it would be counted
    // as part of what the editor sent.
    flush_output();
    std::size_t before = memory_terminal_output().size();
    char buf[64];
    std::size_t length = 0;
    EXPECT_EQ(edit_line(buf, sizeof buf, length), c.end) << c.name;
    flush_output();
    EXPECT_EQ(std::string(buf, length), c.line) << c.name;
    EXPECT_EQ(memory_terminal_output().substr(before), c.shown) << c.name;
  }
}

// Keys typed ahead of a prompt are part of its line, and erasable.
TEST(LineEditor, KeysTypedAheadAreTheLinesToo) {
  // read_key() takes only the 'a', so the DEL can erase the 5 but not the key already read. The
  // first read_token() uses up the line through its CR; no typed bytes are left for the second,
  // which gets 9A from the rest of that same line.
  start({"a5\x7f" "41 9A\r"});
  EXPECT_EQ(read_key(), 'a');
  // Two characters and the terminating zero that EXPECT_STREQ relies on.
  char reply[3];
  ASSERT_EQ(read_token(reply, 2), 1);
  EXPECT_STREQ(reply, "41");
  ASSERT_EQ(read_token(reply, 2), 1);
  EXPECT_STREQ(reply, "9A");
}

// A cancelled line ends the token read waiting for it, and only that one.
TEST(LineEditor, CtrlDEndsOnePromptOnly) {
  // The -1 must leave nothing behind: the next call starts a new line and reads 41 from the bytes
  // after the Ctrl-D.
  start({"\x04" "41\r"});
  char reply[3];
  EXPECT_EQ(read_token(reply, 2), -1);
  ASSERT_EQ(read_token(reply, 2), 1);
  EXPECT_STREQ(reply, "41");
}

struct EchoCase {
  const char* name;
  Typing typed;
  std::string shown;
};

TEST(EchoKey, ShowsOneColumnOnAScreen) {
  // Whatever would not fill exactly one column is shown as '?': a wide character takes two, a
  // combining mark none, and Tab or Enter would move the cursor. The byte E9 alone is a letter
  // only because its case turns UTF-8 off.
  const EchoCase cases[] = {
      {"a letter", {"x"}, "x"},
      {"a one-column character", {"\xc3\xa9"}, "\xc3\xa9"},
      {"a wide character", {"\xe4\xb8\xad"}, "?"},
      {"a combining mark", {"\xcc\x81"}, "?"},
      {"bytes of no character", {"\xff"}, "?"},
      {"control keys", {"\t"}, "?"},
      {"Enter", {"\r"}, "?"},
      {"a letter of a single-byte character set", {"\xe9", {}, false}, "\xe9"},
      {"a C1 control of one", {"\x9b", {}, false}, "?"},
  };
  for (const EchoCase& c : cases) {
    start(c.typed);
    echo_key(read_key());
    flush_output();
    // No prompt is printed here, so the whole output is the echo and needs no starting mark.
    EXPECT_EQ(memory_terminal_output(), c.shown) << c.name;
  }
}

// Tab, CR and a lone C3, which a screen would show as '?', pass through unchanged, one byte out
// for each byte in.
TEST(EchoKey, OnAPipeShowsTheBytesAsTheyCame) {
  start({"\t\r\xc3"}, false);
  for (int key = read_key(); key != kEndOfInput; key = read_key()) echo_key(key);
  flush_output();
  EXPECT_EQ(memory_terminal_output(), "\t\r\xc3");
}

}  // namespace
