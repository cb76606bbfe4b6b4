// print's own formatter and say, on the in-memory terminal: the same text
// as the C library's printf for every conversion the screens use; the
// interactive program's load and save messages; text from outside as each
// stream shows it; and when output is written.
#include "console/console.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/driver_messages.h"
#include "console/key_decoder.h"
#include "console/output_queue.h"
#include "console/reply.h"
#include "console/terminal.h"
#include "console/terminal_memory.h"

namespace {

std::string printed() {
  flush_output();
  return memory_terminal_output();
}

TEST(Print, MatchesPrintfForTheConversionsUsed) {
  const unsigned values[] = {0, 5, 0xF, 0x10, 0x5C, 0xFF, 0x100, 0xFFFF, 0x10000, 0xFFFFFFFF};
  for (unsigned v : values) {
    memory_terminal_reset("");
    reset_console();
    print("[%X|%2X|%4X|%s|%%]", v, v, v, "text");
    char expected[64];
    std::snprintf(expected, sizeof expected, "[%X|%2X|%4X|%s|%%]", v, v, v, "text");
    EXPECT_EQ(printed(), expected) << v;
  }
}

TEST(Print, MatchesPrintfForFlagsWidthsAndPrecisions) {
  const int numbers[] = {0, 7, -7, 42, -42, 12345, -2147483647 - 1, 2147483647};
  for (int v : numbers) {
    memory_terminal_reset("");
    reset_console();
    unsigned u = static_cast<unsigned>(v) & 0xFF;
    print("[%d|%4d|%-4d|%04d|%u|%02X|%-3X|%c|%-11s|%6s|%.*s|%.2s|%*s]", v, v, v, v, u, u, u,
          'A' + static_cast<int>(u % 26), "name", "ab", 3, "abcdef", "xyz", 3, "r");
    char expected[160];
    std::snprintf(expected, sizeof expected,
                  "[%d|%4d|%-4d|%04d|%u|%02X|%-3X|%c|%-11s|%6s|%.*s|%.2s|%*s]", v, v, v, v, u, u, u,
                  'A' + static_cast<int>(u % 26), "name", "ab", 3, "abcdef", "xyz", 3, "r");
    EXPECT_EQ(printed(), expected) << v;
  }
}

TEST(Print, KeepsTextLongerThanItsBufferWhole) {
  memory_terminal_reset("");
  reset_console();
  const std::string long_text(10000, 'k');
  print("<%s>%s", long_text.c_str(), "");
  EXPECT_EQ(printed(), "<" + long_text + ">");
}

// A line in memory takes what fits in its room and ends inside it: the
// last byte of the room is the terminator, the byte after it untouched,
// whichever way the text goes in.
TEST(LineSink, FillsItsRoomToTheTerminatorAndNoFurther) {
  struct Fill {
    const char* how;
    void (*fill)(TextSink&);
    const char* holds;
  };
  const Fill fills[] = {
      {"text", [](TextSink& s) { sink_text(s, "ABCDEFGHIJ"); }, "ABCDEFG"},
      {"bytes", [](TextSink& s) { sink_bytes(s, "ABCDEFGHIJ", 10); }, "ABCDEFG"},
      {"a byte at a time",
       [](TextSink& s) {
         for (char c = 'A'; c <= 'J'; ++c) sink_byte(s, static_cast<unsigned char>(c));
       },
       "ABCDEFG"},
      {"formatted", [](TextSink& s) { sink_format(s, "%s%X", "ABCDEF", 0x123u); }, "ABCDEF1"},
      {"padded", [](TextSink& s) { sink_pad(s, 10); }, "       "},
      {"padded past its column",
       [](TextSink& s) {
         sink_text(s, "ABC");
         sink_pad(s, 2);  // one space, then up to the room's end
         sink_pad(s, 10);
       },
       "ABC    "},
      {"in hex",
       [](TextSink& s) {
         for (unsigned char b : {0x0F, 0xA0, 0x5C, 0xFF}) sink_hex_byte(s, b);
       },
       "0FA05CF"},
  };
  for (const Fill& f : fills) {
    SCOPED_TRACE(f.how);
    char room[12];
    std::memset(room, '#', sizeof room);
    TextSink line = line_sink(room, 8);
    EXPECT_STREQ(room, "") << "a new line is empty";
    f.fill(line);
    EXPECT_EQ(line.length, 7u);
    EXPECT_EQ(line.columns, 7);
    EXPECT_STREQ(room, f.holds);
    EXPECT_EQ(std::string(room + 8, 4), "####");
  }
}

// A line goes out with its end, whether or not its room holds both, and
// stays as it was.
TEST(LineSink, PrintsWithItsEndAndKeepsItsText) {
  for (std::size_t size : {8u, 5u, 4u}) {
    SCOPED_TRACE(size);
    memory_terminal_reset("");
    reset_console();
    char room[10];
    std::memset(room, '#', sizeof room);
    TextSink line = line_sink(room, size);
    sink_text(line, "abc  ");
    print_trimmed_line(line, "\n");
    print_line(line, "|\n");
    EXPECT_EQ(printed(), "abc\nabc|\n");
    EXPECT_STREQ(room, "abc");
    EXPECT_EQ(std::string(room + size, sizeof room - size), std::string(sizeof room - size, '#'));
  }
}

TEST(Print, WritesTheFormatsOwnTextAsItIsHoweverLong) {
  memory_terminal_reset("");
  reset_console();
  const std::string long_text(10000, 'k');
  print("100%%s\n");
  print("%s", long_text.c_str());
  EXPECT_EQ(printed(), "100%s\n" + long_text);
}

// The grid's cells and rows, one byte at a time.
TEST(Print, HexOfEveryByteMatchesPrintf) {
  for (unsigned byte = 0; byte <= 0xFF; ++byte) {
    memory_terminal_reset("");
    reset_console();
    print("%02X|%Xx", byte, byte >> 4);
    char expected[8];
    std::snprintf(expected, sizeof expected, "%02X|%Xx", byte, byte >> 4);
    EXPECT_EQ(printed(), expected);
  }
}

struct ShownCase {
  const char* name;
  std::vector<std::string> chunks;  // each printed in one piece
  std::string line;                 // what a redraw shows again
  int column;
  bool utf8 = true;
};

// The record of the screen line that a redraw shows again follows the
// queued text, whatever line ends and erasures a piece holds.
TEST(ShownLine, FollowsLineEndsAndErasuresInsideAPiece) {
  const std::string full(300, 'k');
  const ShownCase cases[] = {
      {"the text after the last line end", {"12\n34"}, "34", 2},
      {"a carriage return starts the line over", {"ab\rcd"}, "cd", 2},
      {"a line end at the end of the piece", {"ab\n"}, "", 0},
      {"erasures inside the piece", {"12345\b\b9"}, "1239", 4},
      {"erasures across pieces", {"12", "3\b", "\b", "x"}, "1x", 2},
      {"more erasures than characters", {"1\b\b\b2"}, "2", 1},
      {"a character of several bytes goes back whole", {"x\xc3\xa9\b"}, "x", 1},
      {"a wide character goes once both its columns are gone",
       {"a\xe4\xb8\xad\b", "\bb"}, "ab", 2},
      {"the same bytes one a column in a single-byte set", {"x\xc3\xa9\b"}, "x\xc3", 2, false},
      {"a longer line keeps its start", {full + "\by"}, std::string(255, 'k') + "y", 256},
  };
  for (const ShownCase& c : cases) {
    memory_terminal_reset("");
    reset_console();
    memory_terminal_set_utf8(c.utf8);
    memory_terminal_set_keyboard(true);  // the record is kept for a keyboard's line editor
    for (const std::string& chunk : c.chunks) queue_output(chunk.c_str(), chunk.size());
    std::size_t before = printed().size();
    EXPECT_EQ(output_column(), c.column) << c.name;
    redraw_line();
    EXPECT_EQ(memory_terminal_output().substr(before), "\r" + c.line) << c.name;
  }
}

// A message is one write, formatted as print formats, after what standard
// output still holds; a longer one than its room is cut and still ends its
// line.
TEST(Say, WritesTheMessageWholeAfterStandardOutput) {
  memory_terminal_reset("");
  reset_console();
  print("before");
  say("kaltomod: %s: %s\n", "the/path", error_text(ENOENT));
  EXPECT_EQ(memory_terminal_errors(), "kaltomod: the/path: " + std::string(std::strerror(ENOENT)) + "\n");
  EXPECT_EQ(memory_terminal_output(), "before") << "output goes first";
  EXPECT_EQ(memory_terminal_writes(2), 1u);
  say("%s\n", "and a second");
  EXPECT_EQ(memory_terminal_writes(2), 2u) << "a write for each message";
  EXPECT_EQ(memory_terminal_writes(1), 1u) << "nothing more to write on standard output";

  memory_terminal_reset("");
  reset_console();
  const std::string huge(kMessageRoom, 'p');
  say("kaltomod: %s: too long\n", huge.c_str());
  const std::string& said = memory_terminal_errors();
  EXPECT_EQ(said.size(), kMessageRoom - 1);
  EXPECT_EQ(said.substr(0, 12), "kaltomod: pp");
  EXPECT_EQ(said.back(), '\n');
}

// The longest path, every byte of it shown as a mark of four, leaves the
// words after it and the error's text their room.
TEST(Say, TheLongestPathAsMarksLeavesTheErrorsTextItsRoom) {
  memory_terminal_reset("");
  reset_console();
  memory_terminal_set_utf8(true);
  memory_terminal_set_error_screen(true);
  const std::string path(kPathSize - 1, '\x9b');
  say("kaltomod: %s: the write failed: %s\n", path.c_str(), error_text(ENOSPC));
  std::string marks;
  for (std::size_t i = 0; i < path.size(); ++i) marks += "M-^[";
  EXPECT_EQ(memory_terminal_errors(),
            "kaltomod: " + marks + ": the write failed: " + std::strerror(ENOSPC) + "\n");
  memory_terminal_set_utf8(false);
}

// The interactive program's words for a failed load or save: the error's
// text after ": ", or only the end of the line, which a text that ends in one
// keeps as it is; each message one write.
LoadReport load_report(LoadResult result, int error) {
  LoadReport r;
  r.result = result;
  r.error = error;
  return r;
}

TEST(Say, TheInteractiveWordsEndTheirLineOnceWithOrWithoutAnError) {
  const std::string eio = std::strerror(EIO);
  struct MessageCase {
    const char* name;
    void (*say_it)(int error);
    int error;
    std::string shown;
  };
  const MessageCase cases[] = {
      {"a short read, its line end before the error's text",
       [](int e) { report_load(load_report(LoadResult::kShortRead, e), NotFoundTo::kStandardOutput, "x"); },
       EIO, "Error reading KALTO3.COD\n: " + eio + "\n"},
      {"a short read that set no error",
       [](int e) { report_load(load_report(LoadResult::kShortRead, e), NotFoundTo::kStandardOutput, "x"); }, 0,
       "Error reading KALTO3.COD\n"},
      {"no memory",
       [](int e) { report_load(load_report(LoadResult::kNoMemory, e), NotFoundTo::kStandardOutput, "x"); }, EIO,
       "Insufficient memory: " + eio + "\n"},
      {"a failed write, after the echoed W",
       [](int e) {
         SaveReport r;
         r.result = SaveResult::kWriteFailed;
         r.error = e;
         report_save(r, "x");
       },
       EIO, "\n: " + eio + "\n"},
      {"a re-read that set no error",
       [](int e) {
         SaveReport r;
         r.result = SaveResult::kChanged;
         r.reread = Reread::kFailed;
         r.reread_error = e;
         report_save(r, "x");
       },
       0,
       "\nKALTO3.COD was changed by another program since kaltomod read it: nothing was written\n"
       "Can't read KALTO3.COD again\n"},
  };
  for (const MessageCase& c : cases) {
    memory_terminal_reset("");
    reset_console();
    c.say_it(c.error);
    EXPECT_EQ(memory_terminal_errors(), c.shown) << c.name;
  }
}

// Output reaches the stream whole however few bytes each write moves. A
// write that moves nothing, and says no error, means the device is full: said
// once, on standard error, and the run has failed.
TEST(WriteStream, FinishesShortWritesAndTakesNoProgressAsAFullDevice) {
  memory_terminal_reset("");
  reset_console();
  memory_terminal_limit_writes(1, 3);
  memory_terminal_limit_writes(2, 2);
  const std::string long_text(5000, 'k');
  print("a line\n%s", long_text.c_str());
  say("an error\n");
  EXPECT_EQ(memory_terminal_output(), "a line\n" + long_text);
  EXPECT_EQ(memory_terminal_errors(), "an error\n");
  EXPECT_FALSE(output_failed());

  memory_terminal_limit_writes(1, 0);
  print("lost");
  flush_output();
  print("lost as well");
  flush_output();
  EXPECT_TRUE(output_failed());
  EXPECT_EQ(memory_terminal_errors(), "an error\nkaltomod: error writing standard output: " +
                                          std::string(std::strerror(ENOSPC)) + "\n");
  EXPECT_EQ(memory_terminal_output(), "a line\n" + long_text);
}

TEST(WriteStream, AFailureOnStandardErrorIsToldNowhere) {
  memory_terminal_reset("");
  reset_console();
  memory_terminal_limit_writes(2, 0);
  say("unsaid: %s\n", error_text(ENOENT));
  print("shown");
  flush_output();
  EXPECT_TRUE(output_failed());
  EXPECT_EQ(memory_terminal_output(), "shown");
}

// On a screen as elsewhere, output waits until the program reads: a
// screen goes out in one write, its prompt last; what outgrows the queue is
// written as the queue fills, never a piece at a time.
TEST(WriteStream, AScreenWaitsForTheNextReadAndGoesInOneWrite) {
  struct Read {
    const char* name;
    void (*read)();
    bool line;  // at a keyboard each key of it is echoed, in a write before the next
  };
  const Read reads[] = {
      {"a key", [] { (void)read_key(); }, false},
      {"a key echoed", [] { (void)read_key_echo(); }, false},
      {"a reply line", [] {
         char token[8];
         (void)read_token(token, 5);
       }, true},
  };
  for (const Read& r : reads) {
    for (bool keyboard : {true, false}) {
      memory_terminal_reset("5C\n");
      reset_console();
      memory_terminal_set_keyboard(keyboard);
      print("\n\nThe table below ");
      print("%s", "shows");
      print(":\nEnter selection: ");
      EXPECT_EQ(memory_terminal_writes(1), 0u) << r.name;
      r.read();
      // The line end is echoed with whatever follows the line.
      std::size_t echoes = keyboard && r.line ? std::strlen("5C") : 0;
      EXPECT_EQ(memory_terminal_writes(1), 1 + echoes) << r.name << " " << keyboard;
      EXPECT_EQ(memory_terminal_output().substr(0, 42), "\n\nThe table below shows:\nEnter selection: ")
          << r.name;
    }
  }
  memory_terminal_reset("");
  reset_console();
  memory_terminal_set_keyboard(true);
  const std::string screens(3 * kOutputBuffer + 10, 'k');
  print("%s", screens.c_str());
  EXPECT_EQ(memory_terminal_writes(1), 3u);
  EXPECT_EQ(memory_terminal_output(), screens.substr(0, 3 * kOutputBuffer));
  flush_output();
  EXPECT_EQ(memory_terminal_output(), screens);
}

struct Leftover {
  const char* name;
  std::string input;
  bool keyboard;
  void (*leave)();  // what the session did before it was cut off
  bool file = false;
};

// Whatever a session leaves in the console, reset_console forgets: the next
// session reads its keys and replies and shows its output as the first did.
TEST(ResetConsole, TheNextSessionStartsAfresh) {
  const Leftover cases[] = {
      {"output not yet written", "", false, [] { print("stale"); }},
      {"a screen line shown", "", true, [] { print("Enter selection: "); }},
      {"a reply line half read", "5C 9B\n", false,
       [] {
         char token[8];
         (void)read_token(token, 5);
       }},
      {"the replies ended", "", false,
       [] {
         char token[8];
         (void)read_token(token, 5);
       }},
      {"a byte read ahead of its key", "\xc3z", true,
       [] {
         Key key;
         read_decoded_key(key);
       }},
      {"a continue inside a key", "\xc3\xa9", true,
       [] {
         memory_terminal_add_event(1, kInputResumed);
         Key key;
         read_decoded_key(key);
       }},
      {"the end of the keys", "", false, [] { (void)read_key(); }},
      {"the end of a file's lines", "", false,
       [] {
         bool cancelled = false;
         char line[8];
         (void)read_input_line(line, sizeof line, cancelled);
       },
       true},
      {"a write that failed", "", false,
       [] {
         memory_terminal_limit_writes(1, 0);
         print("lost");
         flush_output();
       }},
  };
  for (const Leftover& c : cases) {
    memory_terminal_reset(c.input);
    memory_terminal_set_keyboard(c.keyboard);
    memory_terminal_set_file(c.file);
    memory_terminal_set_utf8(true);
    reset_console();
    c.leave();

    memory_terminal_reset("41\n");
    reset_console();
    EXPECT_EQ(output_column(), 0) << c.name;
    EXPECT_EQ(read_key(), '4') << c.name;
    char token[8];
    EXPECT_EQ(read_token(token, 5), 1) << c.name;
    EXPECT_STREQ(token, "1") << c.name;
    flush_output();
    EXPECT_EQ(memory_terminal_output(), "") << c.name;
    EXPECT_EQ(memory_terminal_consumed(), 3u) << c.name;
    EXPECT_FALSE(output_failed()) << c.name;
  }
}


// Text from outside, by where each stream goes: marks only on a screen, and
// there only for what the screen could act on (in a UTF-8 locale, a byte
// of no character too: A0 alone, a sequence broken in its third byte). A screen of a code page (DOS,
// a Windows console) shows 80-FF as its letters, byte for byte; a screen
// without UTF-8 elsewhere may take 80-9F as C1 controls.
struct OutsideCase {
  const char* what;
  bool screen, utf8, code_page;
  std::string shown;       // print's %s
  std::string one_line;    // print_heading's %s
};

TEST(OutsideText, EachStreamShowsItAsItCan) {
  const std::string text = "M\x9aLLER\x1b]2;t\x07\t\xa0\xe2\x82\xc0\xc3\xa4\xc2\x9b\n\x7f\r\n";
  const OutsideCase cases[] = {
      {"not a screen: as it is", false, true, false, text,
       "M\x9aLLER\x1b]2;t\x07\t\xa0\xe2\x82\xc0\xc3\xa4\xc2\x9b^J\x7f^M^J"},
      {"a UTF-8 screen", true, true, false,
       "MM-^ZLLER^[]2;t^G\tM- M-bM-^BM-@\xc3\xa4M-BM-^[\n^?\r\n", "MM-^ZLLER^[]2;t^G\tM- M-bM-^BM-@\xc3\xa4M-BM-^[^J^?^M^J"},
      {"a screen of 8-bit C1 controls", true, false, false,
       "MM-^ZLLER^[]2;t^G\t\xa0\xe2M-^B\xc0\xc3\xa4\xc2M-^[\n^?\r\n", "MM-^ZLLER^[]2;t^G\t\xa0\xe2M-^B\xc0\xc3\xa4\xc2M-^[^J^?^M^J"},
      {"a screen of a code page", true, false, true,
       "M\x9aLLER^[]2;t^G\t\xa0\xe2\x82\xc0\xc3\xa4\xc2\x9b\n^?\r\n", "M\x9aLLER^[]2;t^G\t\xa0\xe2\x82\xc0\xc3\xa4\xc2\x9b^J^?^M^J"},
      {"a UTF-8 console beside a code page", true, true, true,
       "MM-^ZLLER^[]2;t^G\tM- M-bM-^BM-@\xc3\xa4M-BM-^[\n^?\r\n", "MM-^ZLLER^[]2;t^G\tM- M-bM-^BM-@\xc3\xa4M-BM-^[^J^?^M^J"},
  };
  for (const OutsideCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool on_error : {false, true}) {
      memory_terminal_reset("");
      reset_console();
      memory_terminal_set_utf8(c.utf8);
      memory_terminal_set_high_bytes_text(c.code_page);
      // Only the stream the text goes to is a screen: each judged by itself.
      if (on_error) memory_terminal_set_error_screen(c.screen);
      else memory_terminal_set_keyboard(c.screen);
      if (on_error) {
        say("kaltomod: %s", text.c_str());
        EXPECT_EQ(memory_terminal_errors(), "kaltomod: " + c.shown);
      } else {
        print("%s", text.c_str());
        print_heading("%s", text.c_str());
        EXPECT_EQ(printed(), c.shown + c.one_line);
      }
    }
  }
  memory_terminal_set_utf8(false);
}

// Unicode's format controls (bidirectional overrides, embeddings and
// isolates, zero-width characters, the byte order mark) would reorder or
// hide a name's text on a UTF-8 screen: there they show as their bytes'
// marks; their neighbours, elsewhere, and off a screen, stay as they are.
TEST(OutsideText, FormatControlsShowAsMarksOnAUtf8Screen) {
  struct Control {
    const char* utf8;
    const char* shown;
  };
  const Control controls[] = {
      {"\xe2\x80\x8b", "M-bM-^@M-^K"}, {"\xe2\x80\x8f", "M-bM-^@M-^O"},  // U+200B, U+200F
      {"\xe2\x80\xaa", "M-bM-^@M-*"},  {"\xe2\x80\xae", "M-bM-^@M-."},   // U+202A, U+202E
      {"\xe2\x81\xa0", "M-bM-^AM- "},  {"\xe2\x81\xa4", "M-bM-^AM-$"},   // U+2060, U+2064
      {"\xe2\x81\xa6", "M-bM-^AM-&"},  {"\xe2\x81\xa9", "M-bM-^AM-)"},   // U+2066, U+2069
      {"\xef\xbb\xbf", "M-oM-;M-?"},                                       // U+FEFF
  };
  // Just outside each range: characters to show as they are (U+200A,
  // U+2010, U+2029, U+202F, U+205F, U+2065, U+206A, U+FEFE).
  const std::string plain = "\xe2\x80\x8a\xe2\x80\x90\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\x9f\xe2\x81\xa5"
                            "\xe2\x81\xaa\xef\xbb\xbe";
  for (const Control& c : controls) {
    SCOPED_TRACE(c.shown);
    const std::string text = std::string("abc") + c.utf8 + "def" + plain;
    for (bool screen : {true, false})
      for (bool utf8 : {true, false}) {
        memory_terminal_reset("");
        reset_console();
        memory_terminal_set_utf8(utf8);
        memory_terminal_set_keyboard(screen);
        print("%s", text.c_str());
        print_heading("%s", text.c_str());
        std::string got = printed();
        if (!screen) {
          EXPECT_EQ(got, text + text);
        } else if (utf8) {
          std::string want = "abc" + std::string(c.shown) + "def" + plain;
          EXPECT_EQ(got, want + want);
        } else {
          // Without UTF-8 the bytes are no such character: those of 80-9F
          // are C1 controls, the others the screen's letters.
          std::string want = "abc";
          for (const char* b = c.utf8; *b; ++b)
            want += static_cast<unsigned char>(*b) < 0xA0
                        ? std::string("M-^") + static_cast<char>((*b & 0x7F) ^ 0x40)
                        : std::string(1, *b);
          EXPECT_EQ(got.substr(0, want.size()), want);
        }
      }
    // A message on a UTF-8 screen.
    memory_terminal_reset("");
    reset_console();
    memory_terminal_set_utf8(true);
    memory_terminal_set_error_screen(true);
    say("%s\n", text.c_str());
    EXPECT_EQ(memory_terminal_errors(), "abc" + std::string(c.shown) + "def" + plain + "\n");
  }
  memory_terminal_set_utf8(false);
}

// Text from outside in a line counts its columns as its stream shows it: a
// UTF-8 character one on a UTF-8 screen, each byte one where it goes as it
// is (a file, whose bytes are the line's own); a mark by its bytes.
TEST(OutsideText, ALineCountsItsColumnsAsItsStreamShowsThem) {
  struct ColumnCase {
    const char* text;
    bool screen;
    int columns;
  };
  const ColumnCase cases[] = {
      {"\xc3\xa9t\xc3\xa9", true, 3},
      {"\xc3\xa9t\xc3\xa9", false, 5},
      {"\xc3\xa9\x1b\xc3\xa9", true, 1 + 2 + 1},
      {"\xc3\xa9\n\xc3\xa9", false, 2 + 2 + 2},
  };
  for (const ColumnCase& c : cases) {
    memory_terminal_reset("");
    reset_console();
    memory_terminal_set_utf8(true);
    memory_terminal_set_keyboard(c.screen);
    char room[64];
    TextSink line = line_sink(room, sizeof room);
    if (c.screen) sink_format(line, "%s", c.text);
    else sink_outside_line(line, c.text, std::strlen(c.text));
    EXPECT_EQ(line.columns, c.columns) << c.text << " " << c.screen;
  }
  memory_terminal_set_utf8(false);
}

// The driver text as each stream shows it: on a screen of a code page its
// letters 80-9F are the code page's, written as they are; on a UTF-8
// screen they are code page 437's characters; elsewhere on a screen marks;
// off a screen every byte but a control one as it is. A run of plain bytes
// on either side of each mark stays whole.
TEST(OutsideText, DriverTextShowsAsItsStreamCan) {
  const unsigned char text[] = {'K', 0x84, 's', 'e', ' ', 0x9a, 0x1b, '\t', 0x7f, '\r', '\n', 0x01, 0x80};
  struct DriverCase {
    const char* what;
    bool screen, utf8, code_page;
    std::string shown;
  };
  const DriverCase cases[] = {
      {"a screen of a code page", true, false, true, "K\x84se \x9a^[\t^?\r\n^A\x80"},
      {"a screen of 8-bit C1 controls", true, false, false, "KM-^Dse M-^Z^[\t^?\r\n^AM-^@"},
      {"a UTF-8 screen", true, true, false, "K\xc3\xa4se \xc3\x9c^[\t^?\r\n^A\xc3\x87"},
      {"not a screen", false, false, false, "K\x84se \x9a^[\t\x7f\r\n^A\x80"},
  };
  for (const DriverCase& c : cases) {
    memory_terminal_reset("");
    reset_console();
    memory_terminal_set_utf8(c.utf8);
    memory_terminal_set_keyboard(c.screen);
    memory_terminal_set_high_bytes_text(c.code_page);
    put_driver_text(text, sizeof text);
    EXPECT_EQ(printed(), c.shown) << c.what;
  }
  memory_terminal_set_utf8(false);
}

// Where a line ends in CR LF (DOS), text goes into a room as far as it
// fits, and a line end whole or not at all; what is left waits for the next
// room.
TEST(CrLf, TakesWhatFitsAndALineEndWhole) {
  struct CrLfCase {
    std::string text;
    std::size_t size;
    std::string put;
    std::string left;
  };
  const CrLfCase cases[] = {
      {"", 8, "", ""},
      {"ab", 8, "ab", ""},
      {"a\nb\n", 8, "a\r\nb\r\n", ""},
      {"\n\n\nx", 8, "\r\n\r\n\r\nx", ""},
      {"abc", 3, "ab", "c"},           // the last byte kept for a CR
      {"ab\n", 4, "ab\r\n", ""},       // the line end fills the room
      {"ab\n", 3, "ab", "\n"},         // no room for both its bytes
      {"\n\n\n", 5, "\r\n\r\n", "\n"},  // a run of blank lines stops at the room's end
      {"a\n\nb", 5, "a\r\n\r\n", "b"},
      {"abc", 1, "", "abc"},
  };
  for (const CrLfCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text) + " in " + std::to_string(c.size));
    std::string room(c.size + 2, '#');
    const char* data = c.text.data();
    std::size_t n = c.text.size();
    std::size_t put = put_crlf(room.data(), c.size, data, n);
    EXPECT_EQ(room.substr(0, put), c.put);
    EXPECT_EQ(std::string(data, n), c.left);
    EXPECT_EQ(data + n, c.text.data() + c.text.size());
    EXPECT_EQ(room.substr(put), std::string(c.size + 2 - put, '#')) << "nothing past what it put";
  }
}

}  // namespace

// A grid row waits in the queue with the rest of its screen, and fills the
// queue to its last byte before anything is written.
TEST(HexRow, WaitsInTheQueueAndFillsItToTheBrim) {
  const unsigned char cells[3] = {0, 0x9B, 0x20};
  const std::string row = "2x      9B  20";
  memory_terminal_reset("");
  reset_console();
  print("head\n");
  print_hex_row("2x", 2, cells, 3);
  print_hex_row("3x", 2, cells, 1);
  EXPECT_EQ(memory_terminal_writes(1), 0u) << "nothing written before the program waits";
  flush_output();
  EXPECT_EQ(memory_terminal_output(), "head\n" + row + "\n3x    \n");
  EXPECT_EQ(memory_terminal_writes(1), 1u);

  memory_terminal_reset("");
  reset_console();
  const std::string text(kOutputBuffer - row.size(), 'x');
  print("%s", text.c_str());
  print_hex_row("2x", 2, cells, 3);
  EXPECT_EQ(memory_terminal_output(), text + row) << "the row fills the queue, then its line end flushes it";
  flush_output();
  EXPECT_EQ(memory_terminal_output(), text + row + "\n");
}
