// --test-page and --test-screen end to end: the bytes sent to the printer
// and the screen, compared byte for byte.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <iconv.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "command_runs.h"

namespace {

// ---------------------------------------------------------------- --test-page

// The test page, worked out here from the map.
std::string test_page(const std::string& shown, const std::array<std::uint8_t, 128>& map,
                      const std::string& set = "", const std::vector<std::string>& prints = {}) {
  std::string page = "KALTO III printer test page: " + shown + "\r\n";
  if (!set.empty()) page += "After each byte: what " + set + " prints there.\r\n";
  page += "\r\n";
  // The 128 map entries stand for host codes 20 to 9F, so an entry is found at host - 0x20: code
  // 41 is entry 0x21 and code 9F is the last, 127. Codes that has_char() rejects get no row at
  // all, unlike a character whose entry is 0, which keeps its row.
  for (int host = 0x20; host <= 0x9F; ++host) {
    if (!has_char(host)) continue;
    std::uint8_t code = map[host - 0x20];
    page += hex2(static_cast<unsigned>(host)) + "  " + pad(name(host), 11) + " : ";
    // Entry 0 means that no byte is sent for this character. The continue also skips the name
    // column, so prints[0] is not read even when a set is given.
    if (code == 0) {
      page += "(none)\r\n";
      continue;
    }
    page += static_cast<char>(code);
    // The name is looked up by the byte sent, not by the host code. A caller that passes a set
    // must therefore pass prints with an entry for every code in the map; the empty default goes
    // only with an empty set.
    if (!set.empty()) page += "       " + prints[code];
    page += "\r\n";
  }
  // The letters are repeated on one line as raw bytes, a space before each. A letter without a
  // code becomes a space itself, so the letters after it keep their columns.
  page += "\r\nLetters:";
  for (int host = 0x81; host <= 0x9F; ++host)
    if (is_letter(host)) page += std::string(" ") + static_cast<char>(map[host - 0x20] ? map[host - 0x20] : ' ');
  // The form feed comes after the last CR LF, so it is the final byte of the page.
  return page + "\r\n\f";
}

// --test-page: its output byte for byte, CR LF included (which the DOS
// wrapper otherwise makes LF).
RunResult page(const std::vector<std::string>& args, const std::string& locale = "C") {
  RunOptions options;
  options.args = args;
  // The settings go through env in front of the command, so they hold for that one run and the
  // test process keeps its own locale.
  options.wrapper = {"env", "LC_ALL=" + locale, "KALTOMOD_DOS_RAW_OUTPUT=1"};
  return run_kaltomod(options);
}

// The same expected bytes serve for both locales: the page holds printer codes, so a UTF-8 locale
// must not change them.
TEST(TestPage, TheSampleDriverByteForByte) {
  Driver d;
  for (const char* locale : {"C", "C.UTF-8"}) {
    RunResult r = page({"--test-page", d.dir.path}, locale);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, test_page(d.shown(), SampleDriver{}.printer_map)) << locale;
  }
}

TEST(TestPage, DuplicatesNoCodesAndCodesAboveEfAreSentRaw) {
  SampleDriver s = odd_driver();
  // Entry 0x70 belongs to host code 90 and entry 0x7F to 9F. Both get codes above 7F, and the run
  // below uses a UTF-8 locale, where a byte converted as text would no longer match.
  s.printer_map[0x90 - 0x20] = 0x84;
  s.printer_map[0x9F - 0x20] = 0xF1;
  Driver d(s);
  RunResult r = page({"--test-page", d.dir.path}, "C.UTF-8");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, test_page(d.shown(), s.printer_map));
  // These rows are spelled out as literals besides the whole-page comparison, so a mistake shared
  // by test_page() and the program would still show.
  EXPECT_NE(r.out.find("\r\n30  0           : (none)\r\n"), std::string::npos);
  EXPECT_NE(r.out.find("\r\n31  1           : \xF5\r\n"), std::string::npos);
  EXPECT_NE(r.out.find("\r\n9B  e-grave     : \\\r\n"), std::string::npos);
}

TEST(TestPage, WithAPrinterSetNamesWhatItPrints) {
  Driver d;
  ASSERT_EQ(run({"--apply", "cp437", d.dir.path}).status, 0);
  SampleDriver s;
  // The expected map is built by hand rather than read back from the driver, so it also checks
  // what --apply wrote. The printable ASCII codes map to themselves.
  for (int host = 0x20; host <= 0x7E; ++host) s.printer_map[host - 0x20] = static_cast<std::uint8_t>(host);
  // The codes are listed in the order of the host codes above 7E that have a character. The first,
  // 86, goes to host code 81 (a-ring), and the fourteenth, 84, to 90 (a-umlaut).
  const int cp437[29] = {0x86, 0x8F, 0x87, 0x80, 0x91, 0x92, 0x98, 0xA5, 0xA0, 0x82, 0xA1, 0xA2, 0xA3, 0x84, 0x89,
                         0x8B, 0x94, 0x81, 0x83, 0x88, 0x8C, 0x93, 0x96, 0x85, 0x8A, 0x8D, 0x95, 0x97, 0xA4};
  // There is one slot for each byte value, since test_page() looks names up by the code sent.
  std::vector<std::string> prints(256);
  int k = 0;
  for (int host = 0x20; host <= 0x9F; ++host) {
    if (!has_char(host)) continue;
    // k moves on only for a host code above 7E that passed has_char(), so gaps in the host set use
    // up no entry. The number of such codes has to match the 29 in the array.
    int code = host <= 0x7E ? host : cp437[k++];
    s.printer_map[host - 0x20] = static_cast<std::uint8_t>(code);
    prints[code] = name(host);
  }
  RunResult r = page({"--test-page", "--printer", "cp437", d.dir.path});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, test_page(d.shown(), s.printer_map, "cp437", prints));

  // In this set the byte sent and the character printed differ. Byte 40 goes out for the at sign
  // but prints a section sign, and a-umlaut is sent as 7B, which would look like a left brace on
  // an ASCII printer. The left brace itself has no code left, and a-ring falls back to a plain a.
  Driver g;
  ASSERT_EQ(run({"--apply", "epson-germany", g.dir.path}).status, 0);
  RunResult german = page({"--test-page", "--printer", "epson-germany", g.dir.path});
  for (const char* line : {"\r\n40  at sign     : @       section\r\n",
                           "\r\n5C  bslash      : \\       O-umlaut\r\n",
                           "\r\n7E  tilde       : ~       sharp s\r\n",
                           "\r\n7B  l brc       : (none)\r\n",
                           "\r\n81  a-ring      : a       a\r\n",
                           "\r\n90  a-umlaut    : {       a-umlaut\r\n",
                           "\r\nLetters: a A c C a A y N a e i o u { e i | } a e i o u a e i o u n\r\n\f"})
    EXPECT_NE(german.out.find(line), std::string::npos) << line << german.out;
}

TEST(TestPage, EveryNameItGivesIsPlainAsciiOfAtMostTwelveColumns) {
  // Every code 01-FF sent once, by host codes 20-9F and again shifted.
  for (const char* set : {"cp437", "cp850", "roman8", "cp1252", "epson-spain1"}) {
    SCOPED_TRACE(set);
    std::set<std::string> names;
    for (int shift : {0, 0x80}) {
      SampleDriver s;
      // Shift 0 gives codes from 20 up and shift 0x80 gives codes from A0 up, wrapping past FF to
      // the control codes. For host code 81, i is 0x61, and 0x20 + 0x61 + 0x80 = 0x101, which
      // becomes 01.
      for (int i = 0; i < 128; ++i) s.printer_map[i] = static_cast<std::uint8_t>((0x20 + i + shift) % 256);
      s.printer_map[0x60] = 0x01;  // 80 + 0x80 would be 00: no code
      Driver d(s);
      RunResult r = page({"--test-page", "--printer", set, d.dir.path});
      ASSERT_EQ(r.status, 0) << r.err;
      // "41  A           : A       A": the name follows the byte.
      for (std::size_t at = r.out.find("\r\n\r\n") + 4, end; (end = r.out.find("\r\n", at)) != at; at = end + 2) {
        // The walk starts after the first empty line and ends at the next one, where the CR LF is
        // found at the start position itself; the Letters line is thus left out. A row that sends
        // 0D or 0A is not cut in two, because a space stands on either side of that byte.
        std::string line = r.out.substr(at, end - at);
        // A row without a code has no byte and no name after it, so the fixed column below does
        // not apply.
        if (line.find("(none)") != std::string::npos) continue;
        // The name starts at column 26: 2 hex digits, 2 spaces, 11 for the host name, 3 for " : ",
        // 1 byte and 7 spaces. A size of 27 therefore means a name of at least one character.
        ASSERT_GE(line.size(), 27u) << line;
        names.insert(line.substr(26));
      }
    }
    for (const std::string& n : names) {
      EXPECT_TRUE(!n.empty() && n.size() <= 12) << n;
      EXPECT_TRUE(std::all_of(n.begin(), n.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) << n;
      EXPECT_NE(n, "other");
    }
    EXPECT_GE(names.size(), 97u);  // at least ASCII's, "control" and "nothing"
  }
}

// The page with --select: on an Epson the reset first, since it throws
// away a page begun; then a line that names every byte sent before the
// rows and the page's heading, each ended, in the printer's set as it was;
// then the command that selects the set, without a second reset; then the
// rows as they are without --select.
TEST(TestPage, SelectSendsTheCommandThatSelectsTheSetBeforeTheRows) {
  Driver d;
  // A case holds the options to add, the bytes expected at the very start of the page, the bytes
  // expected just before the rows, and the text line that announces both.
  struct Case {
    std::vector<std::string> options;
    std::string reset;
    std::string command;
    std::string line;
  };
  const std::string reset = "\x1B@";
  // The length 6 is given because the literal holds a zero byte, at which a plain conversion to
  // std::string would stop. The final "6" is a literal of its own, since "\x1B6" would be read as
  // one longer hex escape. With 1D and 10 the result is 1B 28 74 03 00 01 1D 10 1B 74 01 1B 36, as
  // in the latin1 line below.
  auto table = [](char d2, char d3) { return std::string("\x1B(t\x03\x00\x01", 6) + d2 + d3 + "\x1Bt\x01\x1B" "6"; };
  // The reset is empty in the PCL cases, so there the page begins with the announcing line. A bare
  // --select is enough for latin1, which then takes PCL although --select=epson works too; cp437
  // and cp850 appear here with a family named.
  const Case cases[] = {
      {{"--printer", "epson-germany", "--select"}, reset, "\x1BR\x02",
       "Sent first: Epson ESC @ (1B 40), after these lines ESC R 2 (1B 52 02) for epson-germany"},
      {{"--printer=epson-usa", "--select=epson"}, reset, std::string("\x1BR\x00", 3),
       "Sent first: Epson ESC @ (1B 40), after these lines ESC R 0 (1B 52 00) for epson-usa"},
      {{"--select", "--printer", "epson-latin-america"}, reset, "\x1BR\x0C",
       "Sent first: Epson ESC @ (1B 40), after these lines ESC R 12 (1B 52 0C) for epson-latin-america"},
      {{"--printer", "roman8", "--select"}, "", "\x1B(8U", "Sent first: PCL ESC ( 8 U (1B 28 38 55) for roman8"},
      {{"--printer", "roman8", "--select=pcl"}, "", "\x1B(8U", "Sent first: PCL ESC ( 8 U (1B 28 38 55) for roman8"},
      {{"--printer", "latin1", "--select"}, "", "\x1B(0N", "Sent first: PCL ESC ( 0 N (1B 28 30 4E) for latin1"},
      {{"--printer", "latin1", "--select=pcl"}, "", "\x1B(0N", "Sent first: PCL ESC ( 0 N (1B 28 30 4E) for latin1"},
      {{"--printer", "latin1", "--select=epson"}, reset, table('\x1D', '\x10'),
       "Sent first: Epson ESC @ (1B 40), after these lines ESC ( t 3 0 1 29 16 ESC t 1 ESC 6 (1B 28 74 03 00 01 1D 10 1B 74 01 1B 36) for latin1"},
      {{"--printer", "cp1252", "--select"}, "", "\x1B(19U", "Sent first: PCL ESC ( 1 9 U (1B 28 31 39 55) for cp1252"},
      {{"--printer", "cp437", "--select=epson"}, reset, table('\x01', '\x00'),
       "Sent first: Epson ESC @ (1B 40), after these lines ESC ( t 3 0 1 1 0 ESC t 1 ESC 6 (1B 28 74 03 00 01 01 00 1B 74 01 1B 36) for cp437"},
      {{"--printer", "cp437", "--select=pcl"}, "", "\x1B(10U", "Sent first: PCL ESC ( 1 0 U (1B 28 31 30 55) for cp437"},
      {{"--printer", "cp850", "--select=pcl"}, "", "\x1B(12U", "Sent first: PCL ESC ( 1 2 U (1B 28 31 32 55) for cp850"},
      {{"--printer", "cp850", "--select=epson"}, reset, table('\x03', '\x00'),
       "Sent first: Epson ESC @ (1B 40), after these lines ESC ( t 3 0 1 3 0 ESC t 1 ESC 6 (1B 28 74 03 00 01 03 00 1B 74 01 1B 36) for cp850"},
      {{"--printer", "cp858", "--select"}, reset, table('\x2C', '\x00'),
       "Sent first: Epson ESC @ (1B 40), after these lines ESC ( t 3 0 1 44 0 ESC t 1 ESC 6 (1B 28 74 03 00 01 2C 00 1B 74 01 1B 36) for cp858"},
      {{"--printer", "cp858", "--select=epson"}, reset, table('\x2C', '\x00'),
       "Sent first: Epson ESC @ (1B 40), after these lines ESC ( t 3 0 1 44 0 ESC t 1 ESC 6 (1B 28 74 03 00 01 2C 00 1B 74 01 1B 36) for cp858"},
      {{"--printer", "cp865", "--select"}, reset, table('\x09', '\x00'),
       "Sent first: Epson ESC @ (1B 40), after these lines ESC ( t 3 0 1 9 0 ESC t 1 ESC 6 (1B 28 74 03 00 01 09 00 1B 74 01 1B 36) for cp865"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args = {"--test-page", d.dir.path};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::vector<std::string> plain = args;
    // The prefix test finds both "--select" and "--select=...". Each case must hold one of them:
    // erase() on end() is undefined.
    plain.erase(std::find_if(plain.begin(), plain.end(), [](const std::string& a) { return a.rfind("--select", 0) == 0; }));
    RunResult with = page(args), without = page(plain);
    ASSERT_EQ(with.status, 0) << with.err;
    ASSERT_EQ(without.status, 0) << without.err;
    EXPECT_EQ(with.err, "");
    // The heading, "After each byte" and the empty line, then the rows.
    std::size_t rows = without.out.find("\r\n\r\n") + 4;
    // The expected page is cut at this offset, so it is first checked to be the start of the row
    // for code 20. Otherwise a changed heading would put the command in the wrong place.
    ASSERT_EQ(without.out.compare(rows, 10, "20  Space "), 0) << without.out;
    // The page without --select supplies the heading and the rows, so this comparison covers just
    // what --select adds and where. Its content is checked against test_page() in the other tests.
    EXPECT_EQ(with.out, c.reset + c.line + "\r\n" + without.out.substr(0, rows) + c.command + without.out.substr(rows));
    // One reset at most, and only as the page's first bytes.
    EXPECT_EQ(with.out.find(reset, 1), std::string::npos);
  }
  // Without --select the page is what it was.
  EXPECT_EQ(page({"--test-page", d.dir.path}).out, test_page(d.shown(), SampleDriver{}.printer_map));
}

TEST(TestPage, SelectUsageErrorsSayWhatAndOpenNothing) {
  TempDir empty;  // no driver: opening anything would say so
  // Besides impossible pairs of set and family, the cases cover a value in the wrong case ('PCL'
  // is refused), --select without a printer set or with another command, and an unknown set, which
  // is reported as such rather than as a --select error.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--test-page", "--printer", "cp437", "--select"},
       "cp437 is printed by both families: say --select=epson or --select=pcl"},
      // A value only after "=": "epson" here is the directory.
      {{"--test-page", "--printer", "cp437", "--select", "epson"},
       "cp437 is printed by both families: say --select=epson or --select=pcl"},
      {{"--test-page", "--printer", "cp850", "--select"},
       "cp850 is printed by both families: say --select=epson or --select=pcl"},
      {{"--test-page", "--printer", "cp1252", "--select=epson"},
       "--select=epson: no Epson command selects cp1252; it has --select=pcl"},
      {{"--test-page", "--printer", "epson-germany", "--select=pcl"},
       "--select=pcl: no PCL command selects epson-germany; it has --select=epson"},
      {{"--test-page", "--printer", "roman8", "--select=epson"},
       "--select=epson: no Epson command selects roman8; it has --select=pcl"},
      {{"--test-page", "--printer", "cp858", "--select=pcl"},
       "--select=pcl: no PCL command selects cp858; it has --select=epson"},
      {{"--test-page", "--printer", "cp865", "--select=pcl"},
       "--select=pcl: no PCL command selects cp865; it has --select=epson"},
      {{"--test-page", "--printer", "roman8", "--select=hp"}, "--select takes epson or pcl, not 'hp'"},
      {{"--test-page", "--printer", "roman8", "--select=PCL"}, "--select takes epson or pcl, not 'PCL'"},
      {{"--test-page", "--select=epson"}, "--select goes with --test-page --printer SET only"},
      {{"--show", "--printer", "epson-germany", "--select"}, "--select goes with --test-page --printer SET only"},
      {{"--select"}, "--select goes with --test-page --printer SET only"},
      {{"--test-page", "--printer", "ibm-pc", "--select"}, "unknown printer set 'ibm-pc' (kaltomod --presets lists them)"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    RunResult there = run(args, "C", empty.path);
    EXPECT_EQ(there.status, 2);
    EXPECT_EQ(there.out, "");
    // The whole of the error output is compared, so a second message, for instance about a driver
    // that cannot be opened, would fail the case.
    EXPECT_EQ(there.err, "kaltomod: " + message + "\nTry 'kaltomod --help'.\n");
  }
}

// ---------------------------------------------------------------- --test-screen

// The box for these codes, each drawn as glyph(code).
template <typename Glyph>
std::string test_screen(const std::string& shown, const std::array<std::uint8_t, 10>& g, Glyph glyph) {
  // A rule is 38 glyphs wide: a corner, 36 times item 4, and a corner. Items 2 and 3 are the top
  // corners, 0 and 1 the bottom ones, and item 5 draws the sides.
  auto rule = [&](int left, int right) {
    std::string s = glyph(g[left]);
    for (int i = 0; i < 36; ++i) s += glyph(g[4]);
    return s + glyph(g[right]) + "\n";
  };
  // This is for rows whose inside is plain ASCII, where bytes and columns are the same.
  auto row = [&](const std::string& inside) {
    return glyph(g[5]) + pad(inside, 36) + glyph(g[5]) + "\n";
  };
  std::string out = "Screen graphics test of " + shown + "\n\n" + rule(2, 3);
  // pad() counts bytes: the pieces with glyphs are padded by hand.
  auto with = [&](int item, const std::string& text, int width) {
    // width is the number of spaces after the text, not the total. Each piece takes 3 columns
    // before its text, so "John Smith" needs 3 + 10 + 23 to fill the 36 columns, and "Children" 3
    // + 8 + 25.
    return " " + glyph(g[item]) + " " + text + std::string(static_cast<std::size_t>(width), ' ');
  };
  // The three panels add up to the same 36 columns: 12 for the name, 3 + 7 for "b. 1901", and 3 +
  // 6 + 5 for "Boston".
  out += glyph(g[5]) + " Smith, John" + with(9, "b. 1901", 0) + with(9, "Boston", 5) + glyph(g[5]) + "\n";
  out += row("") + glyph(g[5]) + with(6, "John Smith", 23) + glyph(g[5]) + "\n";
  out += glyph(g[5]) + with(7, "Mary Jones", 23) + glyph(g[5]) + "\n" + row("");
  out += glyph(g[5]) + with(8, "Children", 25) + glyph(g[5]) + "\n";
  out += glyph(g[5]) + with(8, "Events", 27) + glyph(g[5]) + "\n" + rule(0, 1);
  out += "\nItem  Code  Shown  Name\n";
  // The table gives the stored code in hex beside the glyph, so a code that is shown as a
  // substitute can still be read off.
  for (int item = 0; item < 10; ++item)
    out += pad(std::to_string(item), 6) + pad(hex2(g[item]), 6) + glyph(g[item]) + "      " + kItemNames[item] + "\n";
  return out;
}

// Control codes and 7F become a question mark, and bytes from 80 up pass unchanged. The result is
// one byte in every case, so the columns hold.
std::string raw(std::uint8_t c) { return std::string(1, c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c)); }

TEST(TestScreen, RawBytesWithoutAUtf8Locale) {
  SampleDriver s;  // its bullet is 07
  Driver d(s);
  RunResult r = run({"--test-screen", d.dir.path}, "C");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, test_screen(d.shown(), s.graphics, raw));
  EXPECT_NE(r.out.find("\n\xB3 \? Children"), std::string::npos) << "07 is shown as ?";

  // The box is written out in full here, which checks the layout without the help of
  // test_screen().
  ASSERT_EQ(run({"--apply", "graphics-ascii", d.dir.path}).status, 0);
  RunResult ascii = run({"--test-screen", d.dir.path}, "C");
  EXPECT_NE(ascii.out.find("\n\n+------------------------------------+\n"
                           "| Smith, John | b. 1901 | Boston     |\n"
                           "|                                    |\n"
                           "| + John Smith                       |\n"
                           "| + Mary Jones                       |\n"
                           "|                                    |\n"
                           "| * Children                         |\n"
                           "| * Events                           |\n"
                           "+------------------------------------+\n"),
            std::string::npos) << ascii.out;

  SampleDriver controls;
  // All ten items get control codes, among them line feed, carriage return, escape and backspace,
  // which would break the box or move the cursor if they were sent as they are.
  controls.graphics = {0x00, 0x0A, 0x0D, 0x1B, 0x7F, 0x08, 0x07, 0x09, 0x0C, 0x1F};
  Driver c(controls);
  RunResult cr = run({"--test-screen", c.dir.path}, "C");
  EXPECT_EQ(cr.out, test_screen(c.shown(), controls.graphics, raw));
  // The cast is needed because char may be signed, and bytes from 80 up would then compare as
  // negative. A 0A or 7F sent as a glyph would pass this loop; the full comparison above is what
  // catches it.
  for (char ch : cr.out) EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << int(ch);
}

// The code page 437 glyphs as UTF-8, for the codes these tests use.
std::string glyph437(std::uint8_t c) {
  switch (c) {
    case 0xC0: return "\xE2\x94\x94";
    case 0xD9: return "\xE2\x94\x98";
    case 0xDA: return "\xE2\x94\x8C";
    case 0xBF: return "\xE2\x94\x90";
    case 0xC4: return "\xE2\x94\x80";
    case 0xB3: return "\xE2\x94\x82";
    case 0xFE: return "\xE2\x96\xA0";
    case 0x07: return "\xE2\x80\xA2";
    case 0x1B: return "\xE2\x86\x90";
    // A code without an entry gives "<?>", so it stands out in a failed comparison instead of
    // passing as some other glyph.
    default: return c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : "<?>";
  }
}

TEST(TestScreen, Cp437GlyphsOnAUtf8Locale) {
  if (testing_windows_build()) GTEST_SKIP() << "the Windows build takes UTF-8 from its console, not the locale";
  if (testing_dos_build()) GTEST_SKIP() << "DOS's console is code page 437: no UTF-8 locale";
  Driver d;
  ASSERT_EQ(run({"--apply", "graphics-ibm", d.dir.path}).status, 0);
  SampleDriver ibm;
  // These are the codes expected from graphics-ibm, in item order. Items 6 and 7 reuse the corners
  // DA and C0, and item 9 the vertical line B3.
  ibm.graphics = {0xC0, 0xD9, 0xDA, 0xBF, 0xC4, 0xB3, 0xDA, 0xC0, 0xFE, 0xB3};
  RunResult r = run({"--test-screen", d.dir.path}, "C.UTF-8");
  EXPECT_EQ(r.out, test_screen(d.shown(), ibm.graphics, glyph437));
  // Control codes: the screen symbols of the PC, never the codes.
  std::string file = d.table("bullet.txt", "graphics 8 07\ngraphics 9 1b\n");
  ASSERT_EQ(run({"--apply", file, d.dir.path}).status, 0);
  ibm.graphics[8] = 0x07;
  ibm.graphics[9] = 0x1B;
  RunResult c = run({"--test-screen", d.dir.path}, "C.UTF-8");
  EXPECT_EQ(c.out, test_screen(d.shown(), ibm.graphics, glyph437));
}

// The screen as a UTF-8 terminal shows it: tmux on a socket of its own.
std::string tmux_screen(const std::string& dir, const std::string& socket) {
  // The private socket keeps this server apart from a tmux the user may be running, and -f
  // /dev/null keeps the user's settings out of the picture.
  std::string tm = "tmux -L " + socket + " -f /dev/null ";
  // The sleep keeps the pane open after the program has ended, so there is still something to
  // capture. The 40 lines leave room for the 23 of the test screen, so its top does not scroll
  // away. The locale is set twice, for tmux and for the program inside the pane. dir stands
  // between single quotes and so must not contain one.
  std::string start = "env LC_ALL=C.UTF-8 " + tm + "new-session -d -x 90 -y 40 \"env LC_ALL=C.UTF-8 '" +
                      kaltomod_path() + "' --test-screen '" + dir + "'; sleep 60\"";
  // An empty result makes the caller's searches fail, so a tmux that does not start is not
  // mistaken for a pass.
  if (std::system(start.c_str()) != 0) return "";
  std::string screen;
  // The program runs on its own in the pane, so the pane is polled until the text has appeared: up
  // to 100 tries 50 ms apart, about 5 seconds plus the time of the captures. If it does not
  // appear, the last capture is returned and shows up in the failure message.
  for (int tries = 0; tries < 100 && screen.find("Panel separator") == std::string::npos; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    FILE* p = popen((tm + "capture-pane -p -t 0 2>/dev/null").c_str(), "r");
    // Each capture holds the whole pane, so the one before is dropped instead of added to. If
    // popen() fails, the screen stays empty and the loop tries again.
    screen.clear();
    char buf[4096];
    std::size_t n;
    while (p && (n = std::fread(buf, 1, sizeof buf, p)) > 0) screen.append(buf, n);
    if (p) pclose(p);
  }
  (void)std::system((tm + "kill-server 2>/dev/null").c_str());
  return screen;
}

TEST(TestScreen, DrawsTheBoxOnAUtf8Terminal) {
  if (testing_windows_build()) GTEST_SKIP() << "the Windows console is not a tmux pane here";
  if (testing_dos_build()) GTEST_SKIP() << "DOS's console is no tmux pane and has no UTF-8";
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  Driver d;
  // The process id keeps test processes that run at the same time on separate servers. Both calls
  // below can share the name because tmux_screen() ends its server before it returns.
  std::string socket = "presets-" + std::to_string(getpid());
  ASSERT_EQ(run({"--apply", "graphics-ibm", d.dir.path}).status, 0);
  std::string ibm = tmux_screen(d.dir.path, socket);
  EXPECT_NE(ibm.find("┌────────────────────────────────────┐\n"
                     "│ Smith, John │ b. 1901 │ Boston     │\n"
                     "│                                    │\n"
                     "│ ┌ John Smith                       │\n"
                     "│ └ Mary Jones                       │\n"
                     "│                                    │\n"
                     "│ ■ Children                         │\n"
                     "│ ■ Events                           │\n"
                     "└────────────────────────────────────┘\n"),
            std::string::npos) << ibm;
  // The row under the box is checked too: item 8, its code FE and the square, in the columns that
  // test_screen() lays out.
  EXPECT_NE(ibm.find("8     FE    ■      Bullet symbol"), std::string::npos) << ibm;
  ASSERT_EQ(run({"--apply", "graphics-ascii", d.dir.path}).status, 0);
  std::string ascii = tmux_screen(d.dir.path, socket);
  // The ASCII glyphs are looked for on the same terminal, so the UTF-8 locale must not turn them
  // into line-drawing characters.
  EXPECT_NE(ascii.find("+------------------------------------+\n| Smith, John | b. 1901 | Boston     |\n"),
            std::string::npos) << ascii;
  EXPECT_NE(ascii.find("| * Events                           |\n"), std::string::npos) << ascii;
}

}  // namespace
