// --show end to end: the printer map and the screen graphics as text, for
// each locale and printer set, compared byte for byte.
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

// ---------------------------------------------------------------- --show

// --show's printer line for the sample driver's layout: host, character,
// code and notes at columns 0, 6, 19 and 26.
std::string show_line(int host, const std::string& character, unsigned code,
                      const std::string& notes) {
  std::string line = pad(hex2(static_cast<unsigned>(host)), 6) + pad(character, 13) + hex2(code);
  if (!notes.empty()) line = pad(line, 26) + notes;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + "\n";
}

TEST(Show, TheSampleDriverInNamesWithoutAUtf8Locale) {
  Driver d;
  SampleDriver s;
  std::string expected = "Printer character set of " + d.shown() + "\n" +
                         "Where host codes share a printer code, the editor's grid shows the lowest.\n\n" +
                         "Host  Character    Code   Notes\n";
  for (int host = 0x20; host <= 0x9F; ++host) {
    unsigned code = s.printer_map[host - 0x20];
    expected += show_line(host, name(host), code, code ? "" : "no printer code");
  }
  expected += "\nScreen graphics codes\n\nItem  Code  Name\n";
  for (int item = 0; item < 10; ++item)
    expected += pad(std::to_string(item), 6) + pad(hex2(s.graphics[item]), 6) + kItemNames[item] + "\n";
  RunResult r = run({"--show", d.dir.path});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(d.now(), d.original);
}

TEST(Show, NotesNameSharedHiddenStandInAndOutOfGridCodes) {
  Driver d(odd_driver());
  RunResult r = run({"--show", d.dir.path});
  ASSERT_EQ(r.status, 0);
  for (const std::string& line : {
           show_line(0x41, "A", 0x5C, "hides 5C 9B"),
           show_line(0x5C, "bslash", 0x5C, "hidden by 41"),
           show_line(0x9B, "e-grave", 0x5C, "hidden by 41"),
           show_line(0x30, "0", 0x00, "no printer code"),
           show_line(0x31, "1", 0xF5, "not in the editor's grid"),
           show_line(0x32, "2", 0x1B, "not in the editor's grid"),
           show_line(0x61, "a", 0x61, "hides 81"),
           show_line(0x81, "a-ring", 0x61, "ASCII stand-in; hidden by 61"),
           show_line(0x82, "A-ring", 0xFF, "not in the editor's grid; shared with 83"),
           show_line(0x83, "c-cedilla", 0xFF, "not in the editor's grid; shared with 82"),
       })
    EXPECT_NE(r.out.find("\n" + line), std::string::npos) << line << r.out;
}

// The columns a terminal gives text: UTF-8 but on DOS, whose bytes are
// code page 437 characters.
std::size_t columns(const std::string& text) {
  if (testing_dos_build()) return text.size();
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// --show's printer line with a printer set: host, character, code, mark,
// what the set prints and notes at columns 0, 6, 19, 26, 28 and 46.
std::string set_line(int host, const std::string& character, unsigned code, const char* mark,
                     const std::string& prints, const std::string& notes = "") {
  std::string l = pad(hex2(static_cast<unsigned>(host)), 6) + pad(character, 13) + pad(hex2(code), 7) + mark + prints;
  std::size_t used = 28 + columns(prints);
  l += std::string(used < 46 ? 46 - used : 1, ' ') + notes;
  while (l.back() == ' ') l.pop_back();
  return "\n" + l + "\n";
}

// What --show prints for a character in the C locale: its name, but on DOS
// its code page 437 byte where code page 437 has it.
std::string named(const std::string& name, const char* cp437 = "") {
  return testing_dos_build() && *cp437 ? cp437 : name;
}

TEST(Show, WithAPrinterSetMarksWhatItPrintsDifferently) {
  Driver d;
  ASSERT_EQ(run({"--apply", "epson-germany", d.dir.path}).status, 0);
  RunResult r = run({"--show", "--printer", "epson-germany", d.dir.path});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("* marks a host code whose printer code epson-germany prints as "
                       "something else.\n\nHost  Character    Code     epson-germany prints Notes\n"),
            std::string::npos) << r.out;
  auto line = [](int host, unsigned code, const char* mark, const std::string& prints, const char* notes) {
    return set_line(host, name(host), code, mark, prints, notes);
  };
  for (const std::string& l : {
           line(0x21, 0x21, "  ", named("expl mark", "!"), ""),
           line(0x40, 0x40, "* ", named("section"), ""),  // the set prints another character there
           line(0x5C, 0x5C, "* ", named("O-umlaut", "\x99"), ""),
           line(0x7B, 0x00, "* ", "nothing", "no printer code"),
           line(0x7E, 0x7E, "* ", named("sharp s", "\xE1"), ""),
           line(0x7F, 0x7F, "  ", "control", ""),
           line(0x80, 0x00, "  ", "nothing", "no printer code"),
           line(0x81, 0x61, "* ", named("a", "a"), "ASCII stand-in; hidden by 61"),
           line(0x90, 0x7B, "  ", named("a-umlaut", "\x84"), ""),
           line(0x94, 0x7D, "  ", named("u-umlaut", "\x81"), ""),
       })
    EXPECT_NE(r.out.find(l), std::string::npos) << l << r.out;
  RunResult uk = run({"--show", "--printer", "epson-uk", d.dir.path});
  EXPECT_NE(uk.out.find(line(0x23, 0x23, "* ", named("sterling", "\x9C"), "")), std::string::npos) << uk.out;
}

// The printer section's last lines: whether the map is what --apply SET
// sets, and how its host codes print on SET, the counts adding up to the
// rows marked with *.
std::string verdict(const std::string& out) {
  std::size_t at = out.find("\nVerdict on "), end = out.find("\nScreen graphics codes");
  return at == std::string::npos || end == std::string::npos ? "" : out.substr(at + 1, end - at - 1);
}

int marked_rows(const std::string& out) {
  int n = 0;
  for (std::size_t at = 0; (at = out.find("\n", at)) != std::string::npos && at + 28 < out.size(); ++at)
    if (out.compare(at + 1 + 2, 1, " ") == 0 && out.compare(at + 27, 2, "* ") == 0) ++n;
  return n;
}

TEST(Show, AVerdictNamesThePresetAndCountsHowTheHostCodesPrint) {
  Driver d;
  ASSERT_EQ(run({"--apply", "epson-germany", d.dir.path}).status, 0);
  RunResult applied = run({"--show", "--printer", "epson-germany", d.dir.path});
  ASSERT_EQ(applied.status, 0) << applied.err;
  EXPECT_EQ(verdict(applied.out),
            "Verdict on epson-germany: the map is what --apply epson-germany sets.\n"
            "  90 host codes print as their own characters\n"
            "  26 letters go out as ASCII stand-ins (epson-germany lacks them)\n"
            "   8 host codes print something else\n");
  EXPECT_EQ(marked_rows(applied.out), 26 + 8) << applied.out;

  // Two entries changed: e-grave sent as 5C (O-umlaut there), A sent as
  // nothing; a stand-in for a letter the set has (a-umlaut as a) is
  // something else too.
  ASSERT_EQ(run({"--apply", d.table("t.map", "printer 9B 5C\nprinter 41 00\nprinter 90 61\n"), d.dir.path}).status, 0);
  RunResult changed = run({"--show", "--printer", "epson-germany", d.dir.path});
  EXPECT_EQ(verdict(changed.out),
            "Verdict on epson-germany: the map is not what --apply epson-germany sets;\n"
            "  it differs at 41 90 9B\n"
            "  88 host codes print as their own characters\n"
            "  25 letters go out as ASCII stand-ins (epson-germany lacks them)\n"
            "  11 host codes print something else\n");
  EXPECT_EQ(marked_rows(changed.out), 25 + 11) << changed.out;

  // An alias names itself; more than 16 differences are counted.
  Driver sample;
  RunResult cp850 = run({"--show", "--printer", "cp850", sample.dir.path});
  std::string dry = run({"--apply", "cp850", "--dry-run", sample.dir.path}).out;
  int changes = static_cast<int>(std::count(dry.begin(), dry.end(), '\n')) - 1;
  ASSERT_GT(changes, 16) << dry;
  std::string v = verdict(cp850.out);
  EXPECT_EQ(v.rfind("Verdict on cp850: the map is not what --apply cp850 sets;\n  it differs at ", 0), 0u) << v;
  EXPECT_NE(v.find(" and " + std::to_string(changes - 16) + " more\n"), std::string::npos) << v << dry;
  EXPECT_EQ(verdict(run({"--show", sample.dir.path}).out), "");
}

TEST(Show, ANationalSetNamesWhatItPrintsWhereItGivesUpAscii) {
  // The sample driver sends host codes 20-7F as themselves: at 40, 5B, 5C,
  // 5D and 7E a German Epson printer prints these instead.
  struct Row {
    int host;
    const char* glyph;
    const char* name;
    const char* cp437;
  };
  const Row rows[] = {{0x40, "\xC2\xA7", "section", ""},
                      {0x5B, "\xC3\x84", "A-umlaut", "\x8E"},
                      {0x5C, "\xC3\x96", "O-umlaut", "\x99"},
                      {0x5D, "\xC3\x9C", "U-umlaut", "\x9A"},
                      {0x7E, "\xC3\x9F", "sharp s", "\xE1"}};
  Driver d;
  RunResult c = run({"--show", "--printer", "epson-germany", d.dir.path});
  ASSERT_EQ(c.status, 0) << c.err;
  for (const Row& row : rows)
    EXPECT_NE(c.out.find(set_line(row.host, name(row.host), static_cast<unsigned>(row.host), "* ",
                                  named(row.name, row.cp437))),
              std::string::npos)
        << row.name << c.out;
  EXPECT_EQ(c.out.find("other"), std::string::npos) << c.out;
  if (testing_windows_build() || testing_dos_build()) return;  // no UTF-8 locale there
  RunResult u = run({"--show", "--printer", "epson-germany", d.dir.path}, "C.UTF-8");
  ASSERT_EQ(u.status, 0) << u.err;
  for (const Row& row : rows) {
    std::string character(1, static_cast<char>(row.host));
    EXPECT_NE(u.out.find(set_line(row.host, character, static_cast<unsigned>(row.host), "* ", row.glyph)),
              std::string::npos)
        << row.name << u.out;
  }
  EXPECT_EQ(u.out.find("other"), std::string::npos) << u.out;
}

TEST(Show, EachAliasNamesItsOwnCodePagesCharacters) {
  // Host codes 21-26 sent as codes where the code pages differ.
  const unsigned codes[] = {0x80, 0x81, 0x9B, 0xD5, 0xF5, 0x1B};
  SampleDriver s;
  for (int i = 0; i < 6; ++i) s.printer_map[0x21 + i - 0x20] = static_cast<std::uint8_t>(codes[i]);
  Driver d(s);
  // DOS shows a character as its code page 437 byte where code page 437
  // has it, else by name.
  struct Prints {
    const char* name;
    const char* glyph;
    const char* cp437;
  };
  const Prints cedilla{"C-cedilla", "\xC3\x87", "\x80"}, umlaut{"u-umlaut", "\xC3\xBC", "\x81"},
      cent{"cent", "\xC2\xA2", "\x9B"}, box{"box dR", "\xE2\x95\x92", "\xD5"},
      integral{"bot integral", "\xE2\x8C\xA1", "\xF5"}, slash{"o-slash", "\xC3\xB8", ""},
      dotless{"dotless i", "\xC4\xB1", ""}, section{"section", "\xC2\xA7", ""},
      euro{"euro", "\xE2\x82\xAC", ""}, o_tilde{"O-tilde", "\xC3\x95", ""},
      small_o_tilde{"o-tilde", "\xC3\xB5", ""}, angle{"r angle qt", "\xE2\x80\xBA", ""},
      i_acute{"i-acute", "\xC3\xAD", "\xA1"}, quarters{"3 quarters", "\xC2\xBE", ""},
      control{"control", "control", ""}, nothing{"nothing", "nothing", ""};
  const std::pair<const char*, std::array<Prints, 6>> cases[] = {
      {"cp437", {cedilla, umlaut, cent, box, integral, control}},
      {"cp850", {cedilla, umlaut, slash, dotless, section, control}},
      {"cp858", {cedilla, umlaut, slash, euro, section, control}},
      {"cp865", {cedilla, umlaut, slash, box, integral, control}},
      {"latin1", {control, control, control, o_tilde, small_o_tilde, control}},
      {"cp1252", {euro, nothing, angle, o_tilde, small_o_tilde, control}},
      {"roman8", {control, control, control, i_acute, quarters, control}},
  };
  bool utf8 = !testing_windows_build() && !testing_dos_build();
  for (const auto& [set, prints] : cases) {
    SCOPED_TRACE(set);
    RunResult c = run({"--show", "--printer", set, d.dir.path});
    RunResult u = utf8 ? run({"--show", "--printer", set, d.dir.path}, "C.UTF-8") : RunResult{};
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_NE(c.out.find(std::string("\nHost  Character    Code     ") + set + " prints"), std::string::npos);
    for (int i = 0; i < 6; ++i) {
      int host = 0x21 + i;
      const char* notes = codes[i] >= 0x20 && codes[i] <= 0xEF ? "" : "not in the editor's grid";
      EXPECT_NE(c.out.find(set_line(host, name(host), codes[i], "* ", named(prints[i].name, prints[i].cp437), notes)),
                std::string::npos)
          << prints[i].name << c.out;
      if (utf8) {
        EXPECT_NE(u.out.find(set_line(host, std::string(1, static_cast<char>(host)), codes[i], "* ", prints[i].glyph,
                                      notes)),
                  std::string::npos)
            << prints[i].name << u.out;
      }
    }
  }
}

// The sets --show --printer takes: each printer set preset that --presets
// lists, and the aliases it gives beside them.
std::vector<std::string> printer_sets() {
  RunResult r = run({"--presets"});
  std::vector<std::string> sets;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word.rfind("graphics-", 0) == 0) continue;  // screen graphics, no printer's
    sets.push_back(word);
    std::size_t also = line.find("(also ");
    if (also == std::string::npos) continue;
    std::istringstream aliases(line.substr(also + 6, line.find(')', also) - also - 6));
    while (aliases >> word) sets.push_back(word);
  }
  return sets;
}

// --show --printer's column of what the set prints, by host code: columns
// 28 to 44, the notes starting at 46. Output in UTF-8 takes a byte of more
// for a column.
std::map<int, std::string> prints_column(const std::string& out, bool utf8) {
  std::map<int, std::string> column;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    auto hex = [&](std::size_t i) { return i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i])); };
    if (!hex(0) || !hex(1) || line.substr(2, 2) != "  ") continue;
    std::string prints;
    int at = 0;
    for (char c : line) {
      bool more = utf8 && (static_cast<unsigned char>(c) & 0xC0) == 0x80;
      if (!more) ++at;
      if (at > 28 && at <= 45) prints += c;
    }
    while (!prints.empty() && prints.back() == ' ') prints.pop_back();
    column[std::stoi(line.substr(0, 2), nullptr, 16)] = prints;
  }
  return column;
}

// A character given as UTF-8 in code page 437, or "" where it has none.
std::string in_cp437(const std::string& utf8) {
  iconv_t to = iconv_open("CP437", "UTF-8");
  if (to == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no iconv for CP437");
  std::string in = utf8;
  char out[8];
  char* from = in.data();
  char* into = out;
  std::size_t left = in.size(), room = sizeof out;
  bool whole = iconv(to, &from, &left, &into, &room) != static_cast<std::size_t>(-1) && left == 0;
  iconv_close(to);
  return whole ? std::string(out, into) : "";
}

TEST(Show, EveryPrinterSetNamesOrShowsEachCharacter) {
  // The host's own build in the C locale gives the names, in C.UTF-8 the
  // characters. Every build gives the same names, no "U+"; DOS gives the
  // code page 437 byte where code page 437 has the character.
  auto host = [](const std::vector<std::string>& args, const std::string& locale) {
    RunOptions options;
    options.args = args;
    options.program = host_kaltomod_path();
    options.wrapper = {"env", "LC_ALL=" + locale};
    return run_kaltomod(options);
  };
  // Host codes 20-9F sent as printer codes 20-9F, then as A0-FF.
  SampleDriver low, high;
  for (int i = 0; i < 128; ++i) {
    low.printer_map[i] = static_cast<std::uint8_t>(0x20 + i);
    high.printer_map[i] = static_cast<std::uint8_t>(i < 0x60 ? 0xA0 + i : 0);
  }
  const Driver drivers[] = {Driver(low), Driver(high)};
  for (const std::string& set : printer_sets()) {
    for (const Driver& d : drivers) {
      SCOPED_TRACE(set);
      RunResult r = run({"--show", "--printer", set, d.dir.path});
      RunResult names = host({"--show", "--printer", set, d.dir.path}, "C");
      RunResult glyphs = host({"--show", "--printer", set, d.dir.path}, "C.UTF-8");
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out.find("U+"), std::string::npos) << r.out;
      std::map<int, std::string> shown = prints_column(r.out, false), named = prints_column(names.out, false),
                                 drawn = prints_column(glyphs.out, true);
      ASSERT_EQ(named.size(), 128u) << names.out;
      for (const auto& [code, name] : named) {
        // A character, not a name, where the two locales differ; a blank
        // one is cut off with the column's padding.
        const std::string& glyph = drawn[code];
        std::string cp437 = glyph != name ? in_cp437(glyph) : "";
        bool as_byte = testing_dos_build() && glyph != name && (glyph.empty() || !cp437.empty());
        EXPECT_EQ(shown[code], as_byte ? cp437 : name) << "host code " << hex2(static_cast<unsigned>(code)) << ", " << glyph;
      }
    }
  }
}

TEST(Show, GlyphsOnAUtf8Locale) {
  if (testing_windows_build()) GTEST_SKIP() << "the Windows build takes UTF-8 from its console, not the locale";
  if (testing_dos_build()) GTEST_SKIP() << "DOS's console is code page 437: no UTF-8 locale";
  Driver d;
  ASSERT_EQ(run({"--apply", "cp437", d.dir.path}).status, 0);
  RunResult r = run({"--show", "--printer", "cp850", d.dir.path}, "C.UTF-8");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* l : {"\n41    A            41       A\n",
                        "\n81    \xC3\xA5            86       \xC3\xA5\n",  // a-ring
                        "\n9F    \xC3\xB1            A4       \xC3\xB1\n",  // n-tilde
                        "\n5C    \\            5C       \\\n",
                        "\nItem  Code  Glyph  Name\n",
                        "\n5     B3    \xE2\x94\x82      Vertical segment\n",
                        "\n8     07    \xE2\x80\xA2      Bullet symbol\n"})
    EXPECT_NE(r.out.find(l), std::string::npos) << l << r.out;
  // The same in the C locale: names, and no glyph column.
  RunResult c = run({"--show", d.dir.path}, "C");
  EXPECT_NE(c.out.find("\n81    a-ring       86\n"), std::string::npos) << c.out;
  EXPECT_NE(c.out.find("\nItem  Code  Name\n0     C0    Bottom Left Elbow"), std::string::npos);
  EXPECT_NE(c.out.find("\n5     B3    Vertical segment\n"), std::string::npos);
}

}  // namespace
