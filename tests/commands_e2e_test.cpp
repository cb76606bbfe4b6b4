// The commands beside the interactive program, end to end: the built
// kaltomod on temp driver files, whole outputs and files compared byte for
// byte.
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
#include <stdexcept>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "font_names.h"
#include "run_program.h"
#include "sample_driver.h"
#include "sample_edit.h"
#include "screens.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const char* name(int host) { return kFontNames[host - 0x20]; }
bool is_letter(int host) { return host >= 0x81 && host <= 0x9F && host != 0x8A && host != 0x8D; }
bool has_char(int host) { return (host >= 0x20 && host <= 0x7E) || is_letter(host); }

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return s;
}

std::string hex2(unsigned v) {
  char t[4];
  std::snprintf(t, sizeof t, "%02X", v);
  return t;
}

std::string pad(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// Text as UTF-16 behind its byte order mark, in either byte order.
std::string utf16(const std::u16string& text, bool little) {
  std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t unit : text) {
    char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += little ? low : high;
    out += little ? high : low;
  }
  return out;
}

std::u16string widened(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// A sample driver in a temp directory.
struct Driver {
  TempDir dir;
  std::string path = dir.file("KALTO3.COD");
  Bytes original;
  explicit Driver(const SampleDriver& d = {}) : original(make_sample_driver(d)) {
    if (!write_file(path, original)) throw std::runtime_error("cannot write " + path);
  }
  explicit Driver(const Bytes& bytes) : original(bytes) {
    if (!write_file(path, original)) throw std::runtime_error("cannot write " + path);
  }
  Bytes now() const { return read_file(path); }
  std::string shown() const { return upper(dir.path) + "\\KALTO3.COD"; }
  std::string table(const std::string& name, const std::string& text) const {
    std::string file = dir.file(name);
    write_file(file, Bytes(text.begin(), text.end()));
    return file;
  }
  // The file as it stands, with when it was last changed.
  struct State {
    Bytes bytes;
    long long mtime_ns;
    bool operator==(const State&) const = default;
  };
  State state() const {
    struct stat st {};
    stat(path.c_str(), &st);
    return {now(), st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  }
};

RunResult run(const std::vector<std::string>& args, const std::string& locale = "C",
              const std::string& cwd = "") {
  RunOptions options;
  options.args = args;
  options.cwd = cwd;
  options.wrapper = {"env", "LC_ALL=" + locale};
  return run_kaltomod(options);
}

// The sample driver's tables with a few entries set.
SampleDriver odd_driver() {
  SampleDriver d;
  d.printer_map[0x41 - 0x20] = 0x5C;  // host 41 and host 5C share 5C
  d.printer_map[0x9B - 0x20] = 0x5C;  // and host 9B
  d.printer_map[0x30 - 0x20] = 0x00;  // no code
  d.printer_map[0x31 - 0x20] = 0xF5;  // above the grid
  d.printer_map[0x32 - 0x20] = 0x1B;  // below it: ESC
  d.printer_map[0x81 - 0x20] = 0x61;  // a-ring as a
  d.printer_map[0x82 - 0x20] = 0xFF;
  d.printer_map[0x83 - 0x20] = 0xFF;  // two above EF
  d.graphics = {0x00, 0xFF, 0x01, 0x1B, 0x7F, 0x0A, 0x41, 0x41, 0x0D, 0x80};
  return d;
}



// ---------------------------------------------------------------- usage

// The line that offers a preset for a name near its own.
std::string near(const std::string& name) {
  return "kaltomod: did you mean " + name + "? (kaltomod --presets lists the presets)";
}

const std::string kOutputGoesWith =
    "--output goes with --show, --export, --presets PRESET, --test-page or --test-screen only";

TEST(CommandLine, UsageErrorsSayWhatAndEndWithStatusTwo) {
  TempDir empty;  // no driver: opening anything would say so
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--frobnicate"}, "unrecognized option '--frobnicate'"},
      {{"-x", "."}, "unrecognized option '-x'"},
      {{".", "--show", "-h"}, "unrecognized option '-h'"},
      {{"--helpx"}, "unrecognized option '--helpx'"},
      // Off a terminal an argument is quoted as it is (see HostileNames).
      {{"--show", "--x\nA"}, "unrecognized option '--x\nA'"},
      {{"--apply"}, "option '--apply' requires an argument"},
      {{"--show", "--printer"}, "option '--printer' requires an argument"},
      {{"--show=1"}, "option '--show' doesn't allow an argument"},
      {{"--help=1"}, "option '--help' doesn't allow an argument"},
      {{"--show", "--export"}, "--show and --export cannot be used together"},
      {{"--test-page", "--apply", "cp437"}, "--test-page and --apply cannot be used together"},
      {{"--printer", "cp437"}, "--printer goes with --show or --test-page only"},
      {{"--export", "--printer=cp437"}, "--printer goes with --show or --test-page only"},
      {{"--dry-run", "--show"}, "--dry-run goes with --apply only"},
      {{"--show", "--printer", "ibm"}, "unknown printer set 'ibm' (kaltomod --presets lists them)"},
      {{"--test-page", "--printer", "graphics-ibm"},
       "unknown printer set 'graphics-ibm' (kaltomod --presets lists them)"},
      // A second value would drop the first without a word.
      {{"--apply", "cp437", "--apply", "roman8"}, "option '--apply' may be given only once"},
      {{"--apply=cp437", "--apply=cp437"}, "option '--apply' may be given only once"},
      {{"--show", "--printer", "cp437", "--printer=roman8"}, "option '--printer' may be given only once"},
      {{"--presets=cp437", "--presets=roman8"}, "option '--presets' may be given only once"},
      // --presets' name may be the plain argument too, in either place.
      {{"--presets", "latin1", "--presets=roman8"}, "option '--presets' may be given only once"},
      {{"--presets", "cp850", "--presets", "latin1"}, "option '--presets' may be given only once"},
      {{"--presets=cp437", "--presets"}, "option '--presets' may be given only once"},
      {{"--export", "--output", "A.MAP", "--output=B.MAP"}, "option '--output' may be given only once"},
      {{"--export", "--output"}, "option '--output' requires an argument"},
      {{"--export", "--output="}, "option '--output' requires a non-empty argument"},
      {{"--output", "A.MAP"}, kOutputGoesWith},
      {{"--apply", "cp437", "--output", "A.MAP"}, kOutputGoesWith},
      {{"--presets", "--output", "A.MAP"}, kOutputGoesWith},
      // An empty value is none.
      {{"--apply="}, "option '--apply' requires a non-empty argument"},
      {{"--show", "--printer="}, "option '--printer' requires a non-empty argument"},
      {{"--presets="}, "option '--presets' requires a non-empty argument"},
      // A name near a preset's is offered; aliases count, and for --printer
      // only the printer sets.
      {{"--presets", "xyz"}, "unknown preset 'xyz' (kaltomod --presets lists them)"},
      {{"--presets", "epson-germny"}, "unknown preset 'epson-germny'\n" + near("epson-germany")},
      {{"--presets=CP1252"}, "unknown preset 'CP1252'\n" + near("cp1252")},
      {{"--presets", "graphics-ibn"}, "unknown preset 'graphics-ibn'\n" + near("graphics-ibm")},
      {{"--show", "--printer", "cp85"}, "unknown printer set 'cp85'\n" + near("cp850")},
      {{"--test-page", "--printer=epson-germani"}, "unknown printer set 'epson-germani'\n" + near("epson-germany")},
      {{"--show", "--printer", "germany"}, "unknown printer set 'germany'\n" + near("epson-germany")},
      {{"--show", "--printer", "graphics-ibn"}, "unknown printer set 'graphics-ibn' (kaltomod --presets lists them)"},
      {{"--show", "--printer", "epson-germanyyyy"}, "unknown printer set 'epson-germanyyyy' (kaltomod --presets lists them)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    RunResult r = run(c.args, "C", empty.path);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kaltomod: " + c.message + "\nTry 'kaltomod --help'.\n");
  }
}

// The driver file's opens in an strace log of the run of args, or "" where
// strace cannot show them (then only the file's state is checked).
std::string driver_opens(const Driver& d, const std::vector<std::string>& args) {
  if (testing_windows_build() || testing_dos_build()) return "";
  if (std::system("command -v strace >/dev/null 2>&1") != 0) return "";
  std::string log = d.dir.file("trace.log");
  RunOptions options;
  options.args = args;
  options.cwd = d.dir.path;
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.wrapper = {"env", "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0",
                     "strace", "-f", "-qq", "-o", log, "-e", "trace=%file"};
  run_kaltomod(options);
  Bytes bytes = read_file(log);
  std::string text(bytes.begin(), bytes.end()), opens;
  for (std::size_t at = 0, next; (next = text.find('\n', at)) != std::string::npos; at = next + 1)
    if (text.substr(at, next - at).find("KALTO3.COD") != std::string::npos) opens += text.substr(at, next - at + 1);
  return opens;
}

TEST(CommandLine, AUsageErrorOrASuggestionOpensNoDriver) {
  Driver d;
  Driver::State before = d.state();
  std::string bad = d.table("bad.txt", "printer 41 4G\n");
  const std::vector<std::string> cases[] = {
      {"--apply", "cp437", "--apply", "roman8"},
      {"--apply=", "--dry-run"},
      {"--show", "--printer", "cp85"},
      {"--presets", "epson-germny"},
      {"--apply", "epson-germny"},
      {"--apply", bad},
  };
  for (const std::vector<std::string>& c : cases) {
    std::vector<std::string> args = c;
    args.push_back(d.dir.path);
    SCOPED_TRACE(args[0] + " " + args[1]);
    RunResult r = run(args, "C", d.dir.path);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
    EXPECT_EQ(driver_opens(d, args), "");
  }
  // (The trace itself sees the file when it is opened.)
  if (!testing_windows_build() && !testing_dos_build() && std::system("command -v strace >/dev/null 2>&1") == 0) {
    EXPECT_NE(driver_opens(d, {"--apply", "cp437", "--dry-run", d.dir.path}), "");
  }
  EXPECT_TRUE(d.state() == before);
}

TEST(CommandLine, OptionsStandAnywhereAndTheFirstOtherArgumentIsTheDirectory) {
  Driver d;
  RunResult base = run({"--export", d.dir.path});
  ASSERT_EQ(base.status, 0) << base.err;
  const std::vector<std::string> same[] = {
      {d.dir.path, "--export"},
      {"--export", "--", d.dir.path},
      {"--export", d.dir.path, "further", "--", "ignored"},
      {"--export", d.dir.path, "-"},
  };
  for (const auto& args : same) {
    RunResult r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, base.out);
  }
  // After "--" an argument that looks like an option is the directory.
  std::filesystem::create_directory(d.dir.file("-odd"));
  ASSERT_TRUE(write_file(d.dir.file("-odd") + "/KALTO3.COD", d.original));
  RunResult odd = run({"--export", "--", "-odd"}, "C", d.dir.path);
  EXPECT_EQ(odd.status, 0) << odd.err;
  EXPECT_NE(odd.out.find("of -ODD\\KALTO3.COD\n"), std::string::npos) << odd.out;
  // No directory: the current one, as the interactive program looks.
  RunResult here = run({"--export"}, "C", d.dir.path);
  EXPECT_NE(here.out.find("of KALTO3.COD\n"), std::string::npos) << here.out;
}

TEST(CommandLine, HelpAndVersionActWhereverTheyStand) {
  Driver d;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{d.dir.path, "--help"}, {"--show", "--help", "--export"}}) {
    RunResult r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: kaltomod [DIRECTORY]\n", 0), 0u);
  }
  RunResult v = run({"--show", d.dir.path, "--version"});
  EXPECT_EQ(v.out.rfind("kaltomod 3.1\nCopyright 2026 the kaltomod developers\n", 0), 0u) << v.out;
  EXPECT_EQ(d.now(), d.original);
}

TEST(CommandLine, HelpDescribesEveryCommand) {
  RunResult r = run({"--help"});
  for (const char* word : {"--show", "--printer SET", "--export", "--apply FILE", "--apply PRESET",
                           "--apply -", "--dry-run", "--presets", "--presets [PRESET", "--presets PRESET", "--output FILE",
                           "--test-page", "--test-screen", "/dev/lp0", "> PRN", "\"--\" ends them"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
  for (std::size_t at = 0, next; (next = r.out.find('\n', at)) != std::string::npos; at = next + 1)
    EXPECT_LE(next - at, 79u) << r.out.substr(at, next - at);
  EXPECT_NE(r.out.find("  --select[=FAMILY] with --test-page --printer SET"), std::string::npos);
  // Every build names what a printer set prints; DOS shows code page 437's
  // characters as such.
  EXPECT_EQ(r.out.find("U+"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("437's character where it has one, and\nby name where it has not.") != std::string::npos,
            testing_dos_build());
}

TEST(PresetList, ListsEachPresetOnALineAndEachOneApplies) {
  RunResult r = run({"--presets"});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> names;
  for (std::size_t at = 0, next; (next = r.out.find('\n', at)) != std::string::npos; at = next + 1)
    names.push_back(r.out.substr(at, r.out.find(' ', at) - at));
  const std::vector<std::string> expected = {
      "cp437", "roman8", "latin1", "epson-usa", "epson-france", "epson-germany", "epson-uk",
      "epson-denmark1", "epson-sweden", "epson-italy", "epson-spain1", "epson-japan",
      "epson-norway", "epson-denmark2", "epson-spain2", "epson-latin-america", "graphics-ibm",
      "graphics-ascii"};
  EXPECT_EQ(names, expected);
  // The name, the description, "(also" and the aliases only, then what it
  // prints on DOSBox-X's printer.
  for (const char* line :
       {"\ncp437                IBM code page 437: DOSBox-X's emulated printer, IBM-mode printers (also cp850 cp858 "
        "cp865); on DOSBox-X's printer: its own letters, with no --select\n",
        "\nlatin1               ISO 8859-1: printers set to Latin-1 or Windows 1252 (also cp1252); on DOSBox-X's "
        "printer: code page 437's characters, not its letters: pick cp437 there\n",
        "\nepson-germany        Epson national character set 2, Germany (ESC R 2); on DOSBox-X's printer: its own "
        "letters\n",
        "\nepson-sweden         Epson national character set 5, Sweden (ESC R 5); on DOSBox-X's printer: USA's "
        "characters, not its own: pick cp437 there\n",
        "\ngraphics-ibm         code page 437 single-line drawing, for IBM-compatible consoles\n"})
    EXPECT_NE(("\n" + r.out).find(line), std::string::npos) << line;
  Driver d;
  for (const std::string& preset : expected) {
    RunResult a = run({"--apply", preset, "--dry-run", d.dir.path});
    EXPECT_EQ(a.status, 0) << preset << a.err;
    EXPECT_EQ(a.out.substr(a.out.size() - 26), "Dry run: nothing written.\n") << preset;
  }
  EXPECT_EQ(d.now(), d.original);
}

// Every name --presets lists, the aliases after "(also".
std::vector<std::string> preset_names() {
  std::vector<std::string> names;
  std::string list = run({"--presets"}).out;
  for (std::size_t at = 0, next; (next = list.find('\n', at)) != std::string::npos; at = next + 1) {
    std::string line = list.substr(at, next - at);
    names.push_back(line.substr(0, line.find(' ')));
    std::size_t also = line.find("(also ");
    if (also == std::string::npos) continue;
    std::stringstream words(line.substr(also + 6, line.find(')', also) - also - 6));
    for (std::string w; words >> w;) names.push_back(w);
  }
  return names;
}

TEST(PresetList, EachPresetPrintedAndAppliedGivesWhatTheBuiltInOneGives) {
  // Every entry unlike any preset's, so that a line too many would show.
  SampleDriver start;
  start.printer_map.fill(0x01);
  start.graphics.fill(0x02);
  std::vector<std::string> names = preset_names();
  ASSERT_EQ(names.size(), 18u + 4u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    RunResult printed = run({"--presets", name});
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.err, "");
    // An alias prints its preset, whose own first line comes first.
    const std::string own = name == "cp1252" ? "latin1" : name.rfind("cp8", 0) == 0 ? "cp437" : name;
    EXPECT_EQ(printed.out.rfind("# " + own + ": ", 0), 0u) << printed.out.substr(0, 80);
    if (own != name) {
      EXPECT_EQ(printed.out, run({"--presets", own}).out);
      continue;
    }
    if (name == "epson-germany" || name == "cp865") {
      EXPECT_EQ(run({"--presets=" + name, "ignored"}).out, printed.out);
    }
    // (Once: each run is seconds under DOSBox-X.)
    if (name == "epson-germany") {
      EXPECT_EQ(run({"--presets", name, "ignored"}).out, printed.out);
    }
    Driver by_file(start), by_name(start);
    std::string file = by_file.table("p.map", printed.out);
    RunResult a = run({"--apply", file, by_file.dir.path});
    RunResult b = run({"--apply", name, by_name.dir.path});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_NE(by_name.now(), by_name.original);
    EXPECT_EQ(by_file.now(), by_name.now());
  }
  // A variant: the preset printed, one line changed, applied.
  Driver d;
  std::string text = run({"--presets", "epson-germany"}).out;
  const std::string line = "\nprinter 9B 65   # e-grave\n";
  ASSERT_NE(text.find(line), std::string::npos) << text;
  text.replace(text.find(line), line.size(), "\nprinter 9B 5C   # e-grave\n");
  RunResult variant = run({"--apply", d.table("my.map", text), d.dir.path});
  ASSERT_EQ(variant.status, 0) << variant.err;
  ASSERT_EQ(run({"--apply", "epson-germany", "--dry-run", d.dir.path}).out,
            "printer 9B  5C -> 65  e-grave\nDry run: nothing written.\n");
}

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

const char* const kItemNames[10] = {
    "Bottom Left Elbow (3:00 clock face)", "Bottom Right Elbow (9:00 clock face)",
    "Top Left Elbow (3:30 clock face)",    "Top Right Elbow (9:30 clock face)",
    "Horizontal segment",                  "Vertical segment",
    "Top brace (3:30 clock face)",         "Bottom brace (3:00 clock face)",
    "Bullet symbol",                       "Panel separator",
};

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

// ---------------------------------------------------------------- export and apply

TEST(ExportApply, AnExportAppliedToTheOriginalGivesItBackByteForByte) {
  for (const SampleDriver& source : {SampleDriver{}, odd_driver()}) {
    Driver d(source);
    RunResult exported = run({"--export", d.dir.path});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(std::count(exported.out.begin(), exported.out.end(), '\n'), 2 + 128 + 10);
    EXPECT_NE(exported.out.find("\nprinter 9B " + hex2(source.printer_map[0x7B]) + "   # e-grave\n"),
              std::string::npos);
    EXPECT_NE(exported.out.find("\nprinter 7F 7F   # no character\n"), std::string::npos);
    EXPECT_NE(exported.out.find("\ngraphics 8 " + hex2(source.graphics[8]) + "   # Bullet symbol\n"),
              std::string::npos);
    std::string file = d.table("export.txt", exported.out);
    // Change every entry, then apply the export.
    ASSERT_EQ(run({"--apply", "latin1", d.dir.path}).status, 0);
    ASSERT_EQ(run({"--apply", "graphics-ascii", d.dir.path}).status, 0);
    ASSERT_NE(d.now(), d.original);
    RunResult applied = run({"--apply", file, d.dir.path});
    EXPECT_EQ(applied.status, 0) << applied.err;
    EXPECT_EQ(d.now(), d.original);
  }
}

TEST(ExportApply, APartialFileChangesExactlyItsEntriesBytes) {
  Driver d;
  SampleDriver s;
  std::string file = d.table("part.txt", "# three entries\nprinter 90 84\nprinter 20 00\ngraphics 8 fe\n");
  RunResult r = run({"--apply", file, d.dir.path});
  ASSERT_EQ(r.status, 0) << r.err;
  Bytes want = d.original;
  want[s.printer_offset + 0x90 - 0x20] = 0x84;
  want[s.printer_offset + 0x20 - 0x20] = 0x00;
  want[s.graphics_offset + 8] = 0xFE;
  EXPECT_EQ(d.now(), want);
  EXPECT_EQ(r.out, "printer 20  20 -> 00  Space\n"
                   "printer 90  00 -> 84  a-umlaut\n"
                   "graphics 8  07 -> FE  Bullet symbol\n"
                   "Saved " + d.shown() + ".\n");
  EXPECT_EQ(r.err, "");
}

TEST(ExportApply, EqualsTheInteractiveEditorWhereItsRulesAgree) {
  // The editor hands 5C to 9B and takes it from 5C; the file says both.
  Driver by_apply, by_editor;
  std::string file = by_apply.table("edit.txt", "printer 9B 5C\nprinter 5C 00\ngraphics 4 CD\n");
  ASSERT_EQ(run({"--apply", file, by_apply.dir.path}).status, 0);
  RunOptions options;
  options.args = {by_editor.dir.path};
  options.input = std::string(kSampleEditKeys) + "B4CD\nQW";
  RunResult editor = run_kaltomod(options);
  ASSERT_EQ(editor.status, 0) << editor.err;
  EXPECT_EQ(by_apply.now(), by_editor.now());
  Bytes edited = sample_driver_edited();
  edited[SampleDriver{}.graphics_offset + 4] = 0xCD;
  EXPECT_EQ(by_apply.now(), edited);
}

TEST(ExportApply, PresetsSayWhatTheEditorsGridCannotShow) {
  Driver d;
  RunResult r = run({"--apply", "cp1252", "--dry-run", d.dir.path});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nprinter 87  00 -> FF  y-umlaut (not in the editor's grid)\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nprinter 90  00 -> E4  a-umlaut\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nThe editor's grid shows printer codes 20 to EF only: it cannot show 10 of "
                       "these.\nDry run: nothing written.\n"),
            std::string::npos) << r.out;
  EXPECT_EQ(d.now(), d.original);
  // A printer preset leaves 7F, 80, 8A, 8D and the graphics alone.
  SampleDriver s;
  s.printer_map[0x7F - 0x20] = 0x11;
  s.printer_map[0x80 - 0x20] = 0x12;
  s.printer_map[0x8A - 0x20] = 0x13;
  s.printer_map[0x8D - 0x20] = 0x14;
  Driver kept(s);
  ASSERT_EQ(run({"--apply", "roman8", kept.dir.path}).status, 0);
  Bytes now = kept.now();
  for (int host : {0x7F, 0x80, 0x8A, 0x8D})
    EXPECT_EQ(now[s.printer_offset + host - 0x20], kept.original[s.printer_offset + host - 0x20]);
  EXPECT_TRUE(std::equal(now.begin() + s.graphics_offset, now.begin() + s.graphics_offset + 10,
                         kept.original.begin() + s.graphics_offset));
}

TEST(ExportApply, EachBadLineIsReportedAndNothingWritten) {
  struct Case {
    std::string text;
    const char* where_what;
  };
  const Case cases[] = {
      {"printer 41 42\nprnter 41 42\n", ":2: unknown word 'prnter': not printer or graphics"},
      // A token quoted as the line holds it, its first 20 bytes; a NUL (in
      // UTF-16, the one text that may hold one) as '?'.
      {"printer 100000000000000000020 41\n", ":1: host code '10000000000000000002...' outside 20-9F"},
      {utf16(std::u16string(u"printer 4\0G 41\n", 15), true), ":1: bad hex number '4?G'"},
      {"# c\n\nprinter 4G 42\n", ":3: bad hex number '4G'"},
      {"printer 1F 41\n", ":1: host code '1F' outside 20-9F"},
      {"printer A0 41\n", ":1: host code 'A0' outside 20-9F"},
      {"graphics 10 41\n", ":1: item '10' outside 0-9"},
      {"printer 41 100\n", ":1: printer code '100' outside 00-FF"},
      {"graphics 3 -1\n", ":1: bad hex number '-1'"},
      {"printer 41 42\nprinter 41\n", ":2: printer needs a host code and a printer code"},
      {"graphics 1 2 3\n", ":1: more than an entry on the line"},
      // Lines that end in CR alone: one line, or nothing behind a comment.
      {"printer 41 42\rprinter 43 44\r", ":1: a CR without LF: lines must end in LF or CR LF"},
      {"# mine\rprinter 41 42\r", ":1: a CR without LF: lines must end in LF or CR LF"},
      // A last line that ends in CR alone, or with one more CR before its LF.
      {"printer 41 42\r", ":1: a CR without LF: lines must end in LF or CR LF"},
      {"printer 41 42\r\r\n", ":1: a CR without LF: lines must end in LF or CR LF"},
      {"printer 41 42\r\n\r", ":2: a CR without LF: lines must end in LF or CR LF"},
  };
  Driver d;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string file = d.table("bad.txt", c.text);
    Driver::State before = d.state();
    for (bool dry : {false, true}) {
      std::vector<std::string> args = {"--apply", file, d.dir.path};
      if (dry) args.push_back("--dry-run");
      RunResult r = run(args);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, file + c.where_what + "\n");
    }
    EXPECT_TRUE(d.state() == before);
  }
}

TEST(ExportApply, SeveralBadLinesAreEachReportedUpToTwenty) {
  Driver d;
  Driver::State before = d.state();
  std::string three = d.table("three.txt", "printer 41 42\nprnter 41 42\n# fine\nprinter 4G 42\n"
                                           "graphics 3 C4\ngraphics 10 41\nprinter 9B 5C\n");
  RunResult r = run({"--apply", three, d.dir.path});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, three + ":2: unknown word 'prnter': not printer or graphics\n" +
                   three + ":4: bad hex number '4G'\n" + three + ":6: item '10' outside 0-9\n");
  for (int count : {20, 21, 23}) {
    SCOPED_TRACE(count);
    std::string text, expected;
    for (int i = 1; i <= count; ++i) text += "printer 41 42\nbad " + std::to_string(i) + "\n";
    std::string file = d.table("many.txt", text);
    for (int i = 1; i <= count && i <= 20; ++i)
      expected += file + ":" + std::to_string(2 * i) + ": unknown word 'bad': not printer or graphics\n";
    if (count == 21) expected += file + ": and 1 more bad line\n";
    if (count == 23) expected += file + ": and 3 more bad lines\n";
    RunResult many = run({"--apply", file, "--dry-run", d.dir.path});
    EXPECT_EQ(many.status, 2);
    EXPECT_EQ(many.out, "");
    EXPECT_EQ(many.err, expected);
  }
  EXPECT_TRUE(d.state() == before);
}

TEST(ExportApply, ANameNearAPresetIsOfferedWithTheFileError) {
  Driver d;
  Driver::State before = d.state();
  const char* no_file = testing_dos_build() ? "File not found" : "No such file or directory";
  for (const auto& [typed, offered] : {std::pair{"epson-germny", "epson-germany"}, std::pair{"cp1253", "cp1252"},
                                       std::pair{"graphicsibm", "graphics-ibm"}, std::pair{"germany", "epson-germany"}}) {
    RunResult r = run({"--apply", typed, d.dir.path}, "C", d.dir.path);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kaltomod: " + std::string(typed) + ": " + no_file + "\n" + near(offered) + "\n");
  }
  // Three edits away: the file's error alone.
  RunResult far = run({"--apply", "epsngermny", d.dir.path}, "C", d.dir.path);
  EXPECT_EQ(far.status, 2);
  EXPECT_EQ(far.err, "kaltomod: epsngermny: " + std::string(no_file) + "\n");
  EXPECT_TRUE(d.state() == before);
}

TEST(ExportApply, AMinusReadsTheTableFromStandardInput) {
  Driver d;
  SampleDriver s;
  auto apply = [&](const std::vector<std::string>& args, const std::string& input) {
    RunOptions options;
    options.args = args;
    options.input = input;
    return run_kaltomod(options);
  };
  RunResult dry = apply({"--apply", "-", "--dry-run", d.dir.path}, "printer 9B 5C\r\ngraphics 8 fe\n");
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, "printer 9B  00 -> 5C  e-grave\ngraphics 8  07 -> FE  Bullet symbol\nDry run: nothing written.\n");
  EXPECT_EQ(d.now(), d.original);
  RunResult bad = apply({"--apply", "-", d.dir.path}, "printer 9B 5C\nprinter 9B\nbad\n");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "standard input:2: printer needs a host code and a printer code\n"
                     "standard input:3: unknown word 'bad': not printer or graphics\n");
  EXPECT_EQ(d.now(), d.original);
  RunResult saved = apply({"--apply", "-", d.dir.path}, "printer 9B 5C\n");
  EXPECT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(saved.out, "printer 9B  00 -> 5C  e-grave\nSaved " + d.shown() + ".\n");
  Bytes want = d.original;
  want[s.printer_offset + 0x9B - 0x20] = 0x5C;
  EXPECT_EQ(d.now(), want);
  RunResult again = apply({"--apply", "-", d.dir.path}, "printer 9B 5C\n");
  EXPECT_EQ(again.out, "Nothing to change: " + d.shown() + " already holds every entry of standard input.\n");
  // A file named "-" is ./-.
  d.table("-", "graphics 8 fe\n");
  RunResult file = run({"--apply", "./-", "--dry-run", d.dir.path}, "C", d.dir.path);
  EXPECT_EQ(file.out, "graphics 8  07 -> FE  Bullet symbol\nDry run: nothing written.\n") << file.err;
  // Any other name that begins with "-" is a file's, as the value of --apply.
  d.table("-T.MAP", "graphics 8 fe\n");
  for (const std::vector<std::string>& apply : {std::vector<std::string>{"--apply", "-T.MAP"},
                                                {"--apply=-T.MAP"}}) {
    std::vector<std::string> args = apply;
    args.insert(args.end(), {"--dry-run", d.dir.path});
    RunResult dashed = run(args, "C", d.dir.path);
    EXPECT_EQ(dashed.status, 0) << dashed.err;
    EXPECT_EQ(dashed.out, "graphics 8  07 -> FE  Bullet symbol\nDry run: nothing written.\n") << dashed.err;
  }
  RunResult none = apply({"--apply", "-", d.dir.path}, "");
  EXPECT_EQ(none.out, "Nothing to change: " + d.shown() + " already holds every entry of standard input.\n");
  // An export piped back in.
  ASSERT_EQ(run({"--apply", "latin1", d.dir.path}).status, 0);
  RunResult exported = run({"--export", d.dir.path});
  ASSERT_EQ(run({"--apply", "cp437", d.dir.path}).status, 0);
  RunResult back = apply({"--apply", "-", d.dir.path}, exported.out);
  EXPECT_EQ(back.status, 0) << back.err;
  ASSERT_EQ(run({"--export", d.dir.path}).out, exported.out);
}

TEST(ExportApply, ATableFileThatCannotBeReadIsReported) {
  Driver d;
  Driver::State before = d.state();
  RunResult missing = run({"--apply", d.dir.file("none.txt"), d.dir.path});
  EXPECT_EQ(missing.status, 2);
  // DOS's own text for its error.
  const char* no_file = testing_dos_build() ? "File not found" : "No such file or directory";
  EXPECT_EQ(missing.err, "kaltomod: " + d.dir.file("none.txt") + ": " + no_file + "\n");
  // A table file holds up to 64 KiB of text on every build, from a file or
  // from standard input.
  const std::size_t room = 0x10000;
  std::string full = d.table("full.txt", std::string(room, '\n'));
  RunResult fits = run({"--apply", full, d.dir.path});
  EXPECT_EQ(fits.status, 0) << fits.err;
  EXPECT_EQ(fits.err, "");
  for (std::size_t size : {room + 1, std::size_t{70000}}) {
    std::string big = d.table("big.txt", std::string(size, '\n'));
    RunResult large = run({"--apply", big, d.dir.path});
    EXPECT_EQ(large.status, 2) << size;
    EXPECT_EQ(large.err, "kaltomod: " + big + ": too large for a table file\n");
    EXPECT_EQ(large.out, "");
  }
  RunOptions piped;
  piped.args = {"--apply", "-", d.dir.path};
  piped.input = "printer 41 42\nbad\n" + std::string(room, '\n');
  RunResult large = run_kaltomod(piped);
  EXPECT_EQ(large.status, 2);
  EXPECT_EQ(large.err, "kaltomod: standard input: too large for a table file\n");
  EXPECT_EQ(large.out, "");
  EXPECT_TRUE(d.state() == before);
}

// The table file is read a line at a time, never held whole: 60 KiB of
// comments and entries in CR LF, bad lines far into it, read on every build
// as the same entries alone are.
TEST(ExportApply, ALargeFileOfCommentsAndEntriesReadsAsItsEntriesAlone) {
  Driver d, alone;
  RunResult preset = run({"--presets", "latin1"});
  ASSERT_EQ(preset.status, 0) << preset.err;
  std::vector<std::string> lines;
  for (std::size_t at = 0, nl; (nl = preset.out.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(preset.out.substr(at, nl - at));
  const std::size_t size = 60 * 1024;
  std::size_t comment = (size - preset.out.size() * 2) / lines.size() / 2;
  std::string text;
  for (const std::string& line : lines) text += "# " + std::string(comment, 'c') + "\r\n" + line + "\r\n";
  text += "#" + std::string(size - text.size() - 3, 'e') + "\r\n";
  ASSERT_EQ(text.size(), size);
  std::string file = d.table("large.map", text);

  RunResult want = run({"--apply", "latin1", "--dry-run", alone.dir.path});
  ASSERT_EQ(want.status, 0) << want.err;
  RunResult dry = run({"--apply", file, "--dry-run", d.dir.path});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.err, "");
  EXPECT_EQ(dry.out, want.out);
  RunResult applied = run({"--apply", file, d.dir.path});
  EXPECT_EQ(applied.status, 0) << applied.err;
  ASSERT_EQ(run({"--apply", "latin1", alone.dir.path}).status, 0);
  EXPECT_EQ(d.now(), alone.now());

  std::size_t split = text.find('\n', 40 * 1024) + 1;
  std::string bad_text = text.substr(0, split) + "printer 4G 00\r\n" + text.substr(split) + "graphics 1";
  auto bad_line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(split), '\n') + 1;
  std::string bad = d.table("bad.map", bad_text);
  Driver::State before = d.state();
  RunResult refused = run({"--apply", bad, d.dir.path});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, bad + ":" + std::to_string(bad_line) + ": bad hex number '4G'\n" + bad + ":" +
                             std::to_string(std::count(bad_text.begin(), bad_text.end(), '\n') + 1) +
                             ": graphics needs an item and a code\n");
  EXPECT_TRUE(d.state() == before);
}

// Table files as Windows editors and shells save them: UTF-8 behind its
// byte order mark (Notepad's "UTF-8 with BOM"), UTF-16LE behind its mark
// (Windows PowerShell's ">"), UTF-16BE behind its mark, each the same text.
TEST(ExportApply, AnExportSavedInUtf8OrUtf16WithItsMarkAppliesBack) {
  const char* const mark = "\xEF\xBB\xBF";
  for (const SampleDriver& source : {SampleDriver{}, odd_driver()}) {
    Driver d(source);
    RunResult exported = run({"--export", d.dir.path});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::pair<const char*, std::string> files[] = {
        {"utf8.map", mark + crlf(exported.out)},
        {"le.map", utf16(widened(crlf(exported.out)), true)},
        {"be.map", utf16(widened(exported.out), false)},
    };
    for (const auto& [name, bytes] : files) {
      SCOPED_TRACE(name);
      std::string file = d.table(name, bytes);
      ASSERT_EQ(run({"--apply", "latin1", d.dir.path}).status, 0);
      ASSERT_EQ(run({"--apply", "graphics-ascii", d.dir.path}).status, 0);
      ASSERT_NE(d.now(), d.original);
      RunResult applied = run({"--apply", file, d.dir.path});
      EXPECT_EQ(applied.status, 0) << applied.err;
      EXPECT_EQ(applied.err, "");
      EXPECT_EQ(d.now(), d.original);
    }
  }
}

// Any character in a comment; a bad line's token quoted as the text it
// decodes to; the limit counts that text, not the file's bytes.
TEST(ExportApply, AUtf16FileIsReadAsTheTextItHolds) {
  Driver d;
  Driver::State before = d.state();
  const std::u16string text16 = u"# Gr\u00fc\u00dfe \u20ac \U0001F600\r\nprinter 41 42 # \u00e9\r\n"
                                u"printer 4\u00dc 41\r\ngr\u00e4phics 1 2\r\n";
  const std::string text = "# Gr\xC3\xBC\xC3\x9F""e \xE2\x82\xAC \xF0\x9F\x98\x80\r\nprinter 41 42 # \xC3\xA9\r\n"
                           "printer 4\xC3\x9C 41\r\ngr\xC3\xA4phics 1 2\r\n";
  const std::string said = ":3: bad hex number '4\xC3\x9C'\n";
  const std::string said2 = ":4: unknown word 'gr\xC3\xA4phics': not printer or graphics\n";
  for (const auto& [name, bytes] : {std::pair<const char*, std::string>{"le.map", utf16(text16, true)},
                                    {"be.map", utf16(text16, false)},
                                    {"utf8.map", "\xEF\xBB\xBF" + text},
                                    {"plain.map", text}}) {
    SCOPED_TRACE(name);
    std::string file = d.table(name, bytes);
    RunResult r = run({"--apply", file, d.dir.path});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, file + said + file + said2);
  }
  // 64 KiB of text once decoded ("#", 32,767 characters of two bytes in
  // UTF-8, LF), 65,540 bytes in UTF-16: it fits; one byte more of text
  // does not.
  std::u16string most = u"#" + std::u16string(32767, u'\u00e9') + u"\n";
  for (bool little : {true, false})
    for (const std::u16string& extra : {std::u16string(), std::u16string(u"\n")}) {
      std::string file = d.table("most.map", utf16(most + extra, little));
      RunResult r = run({"--apply", file, d.dir.path});
      SCOPED_TRACE(extra.size());
      EXPECT_EQ(r.status, extra.empty() ? 0 : 2) << r.err;
      EXPECT_EQ(r.err, extra.empty() ? "" : "kaltomod: " + file + ": too large for a table file\n");
    }
  EXPECT_TRUE(d.state() == before);
}

// NUL bytes and no mark: UTF-16 saved without one, most likely; said in one
// line, from a file or standard input, and nothing written.
TEST(ExportApply, NulBytesWithoutAMarkAreRefusedInOneLine) {
  Driver d;
  Driver::State before = d.state();
  RunResult exported = run({"--export", d.dir.path});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const std::string what = ": holds NUL bytes: a table file in UTF-16 must begin with its byte order mark\n";
  for (const std::string& bytes : {utf16(widened(exported.out), true).substr(2),
                                   utf16(widened(exported.out), false).substr(2),
                                   std::string("printer 41 42\n# a NUL: \0\n", 26)}) {
    std::string file = d.table("zeros.map", bytes);
    RunResult r = run({"--apply", file, d.dir.path});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kaltomod: " + file + what);
    RunOptions piped;
    piped.args = {"--apply", "-", d.dir.path};
    piped.input = bytes;
    RunResult in = run_kaltomod(piped);
    EXPECT_EQ(in.status, 2);
    EXPECT_EQ(in.err, "kaltomod: standard input" + what);
  }
  EXPECT_TRUE(d.state() == before);
}

// A table file that is a device is refused at once; a FIFO or pipe is read
// as standard input is, its open never waiting for a writer: one with no
// writer is an empty table. A pty's slave stands for a terminal, which
// would wait for lines that never come.
TEST(ExportApply, ADeviceIsRefusedAndAFifoWithoutAWriterIsEmpty) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "the host's FIFOs and devices; the Windows build's are TableFileDevicesOfWindowsAndDos";
  Driver d;
  Driver::State before = d.state();
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::vector<std::string> devices = {ptsname(master), "/dev/null", "/dev/zero"};
  // A block special file of a loop device, where mknod may make one (root).
  std::string block = d.dir.file("block");
  if (mknod(block.c_str(), S_IFBLK | 0600, makedev(7, 0)) == 0) devices.push_back(block);
  for (const std::string& device : devices) {
    SCOPED_TRACE(device);
    RunOptions options;
    options.args = {"--apply", device, d.dir.path};
    options.timeout_seconds = 5;
    RunResult r = run_kaltomod(options);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kaltomod: " + device + ": a device, not a table file\n");
  }
  close(master);
  std::string fifo = d.dir.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  RunOptions options;
  options.args = {"--apply", fifo, d.dir.path};
  options.timeout_seconds = 5;
  RunResult empty = run_kaltomod(options);
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(empty.err, "");
  EXPECT_EQ(empty.out, "Nothing to change: " + d.shown() + " already holds every entry of " + fifo + ".\n");
  EXPECT_TRUE(d.state() == before);

  // A pipe with a writer, as a shell gives one, is read to its end.
  const std::string dry = "printer 9B  00 -> 5C  e-grave\nDry run: nothing written.\n";
  RunOptions substituted;
  substituted.args = {"--dry-run", d.dir.path};
  substituted.wrapper = {"bash", "-c", "exec \"$0\" --apply <(sleep 0.2; printf 'printer 9B 5C\\n') \"$@\""};
  RunResult r = run_kaltomod(substituted);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, dry);
  RunOptions piped;
  piped.args = {"--apply", "/dev/stdin", "--dry-run", d.dir.path};
  piped.input = "printer 9B 5C\n";
  r = run_kaltomod(piped);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, dry);
  std::string table = d.table("one.txt", "printer 9B 5C\n");
  RunOptions redirected;
  redirected.args = {"--apply", "/dev/stdin", "--dry-run", d.dir.path};
  redirected.wrapper = {"sh", "-c", "exec \"$0\" \"$@\" < '" + table + "'"};
  r = run_kaltomod(redirected);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, dry);
  EXPECT_TRUE(d.state() == before);
}

// The devices that Windows and DOS find under any directory: each refused
// at once, none read (AUX and CON would wait for a line).
TEST(ExportApply, TableFileDevicesOfWindowsAndDos) {
  if (!testing_windows_build() && !testing_dos_build())
    GTEST_SKIP() << "DOS's device names; the POSIX build's devices are ADeviceIsRefusedAndAFifoWithoutAWriterIsEmpty";
  Driver d;
  Driver::State before = d.state();
  std::vector<std::string> devices = {"NUL", "AUX", "nul.txt"};
  devices.push_back(testing_windows_build() ? "COM1" : "CON");
  for (const std::string& device : devices) {
    SCOPED_TRACE(device);
    RunOptions options;
    options.args = {"--apply", device, d.dir.path};
    options.timeout_seconds = 10;
    RunResult r = run_kaltomod(options);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kaltomod: " + device + ": a device, not a table file\n");
  }
  EXPECT_TRUE(d.state() == before);
}

TEST(ExportApply, DryRunAndNothingToChangeWriteNothing) {
  Driver d;
  Driver::State before = d.state();
  std::string file = d.table("one.txt", "printer 9B 5C\n");
  RunResult dry = run({"--dry-run", "--apply", file, d.dir.path});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.out, "printer 9B  00 -> 5C  e-grave\nDry run: nothing written.\n");
  std::string same = d.table("same.txt", "printer 41 41\ngraphics 0 c0\n");
  RunResult nothing = run({"--apply", same, d.dir.path});
  EXPECT_EQ(nothing.status, 0);
  EXPECT_EQ(nothing.out, "Nothing to change: " + d.shown() + " already holds every entry of " + same + ".\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(d.state() == before);
}

// The tables' bytes may lie over the fixed fields (bytes 25-29: the version
// byte and the two table offsets); --apply changes none of them: each entry
// that would is named, nothing is written, status 1. An entry that leaves
// such a byte as it is changes nothing, so an export applies back.
TEST(ExportApply, RefusesToChangeTheVersionOrATableOffset) {
  const SampleDriver map_at_zero = sample_with_map_over_the_fields();
  SampleDriver graphics_at_20;
  graphics_at_20.graphics_offset = 20;
  graphics_at_20.graphics[5] = '1';
  graphics_at_20.graphics[6] = 20;
  graphics_at_20.graphics[7] = 0;
  graphics_at_20.graphics[8] = static_cast<std::uint8_t>(graphics_at_20.printer_offset & 0xFF);
  graphics_at_20.graphics[9] = static_cast<std::uint8_t>(graphics_at_20.printer_offset >> 8);
  struct Case {
    const char* what;
    SampleDriver driver;
    std::string table;
    std::vector<std::string> refused;  // each after "kaltomod: PATH: "
    bool dry_run = false;
  };
  const Case cases[] = {
      {"the version byte", map_at_zero, "printer 39 00\n", {"printer 39 would change the version"}},
      {"the printer map's offset, among other entries", map_at_zero,
       "printer 41 42\nprinter 3C 40\nprinter 3D 01\n",
       {"printer 3C would change a table offset", "printer 3D would change a table offset"}},
      {"in a dry run too", map_at_zero, "printer 3A 00\n",
       {"printer 3A would change a table offset"}, true},
      {"graphics items", graphics_at_20, "graphics 4 00\ngraphics 5 31\ngraphics 7 01\n",
       {"graphics 7 would change a table offset"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Driver d(c.driver);
    ASSERT_EQ(run({"--show", d.dir.path}).status, 0) << "a driver the program can use";
    Driver::State before = d.state();
    std::vector<std::string> args = {"--apply", d.table("t.map", c.table), d.dir.path};
    if (c.dry_run) args.push_back("--dry-run");
    RunResult r = run(args);
    std::string err;
    for (const std::string& line : c.refused) err += "kaltomod: " + d.shown() + ": " + line + "\n";
    EXPECT_EQ(r.err, err + "kaltomod: " + d.shown() + ": nothing was written\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(d.state() == before);
  }
  // Its own export, with a change, applies to such a file: the fixed
  // fields' entries name the bytes the file already holds.
  Driver d(map_at_zero);
  RunResult exported = run({"--export", d.dir.path});
  ASSERT_EQ(exported.status, 0);
  std::string table = exported.out;
  std::size_t at = table.find("printer 41 41");
  ASSERT_NE(at, std::string::npos);
  table.replace(at, 13, "printer 41 42");
  RunResult r = run({"--apply", d.table("t.map", table), d.dir.path});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "printer 41  41 -> 42  A\nSaved " + d.shown() + ".\n");
  EXPECT_EQ(r.status, 0);
  Bytes expected = d.original;
  expected[0x41 - 0x20] = 0x42;
  EXPECT_EQ(d.now(), expected);
}

// What this build can show of a file that changes between runs: --apply
// reads the file when it runs, so a change made after a dry run is kept
// and the changes shown are those against the file as it now is.
TEST(ExportApply, AppliesToTheFileAsItIsWhenItRuns) {
  Driver d;
  SampleDriver s;
  std::string file = d.table("one.txt", "printer 9B 5C\n");
  ASSERT_EQ(run({"--apply", file, "--dry-run", d.dir.path}).status, 0);
  Bytes changed = d.original;
  changed[s.printer_offset + 0x9B - 0x20] = 0x41;  // someone else's edit
  changed[3] = 0xEE;                                // and a byte outside the tables
  ASSERT_TRUE(write_file(d.path, changed));
  RunResult r = run({"--apply", file, d.dir.path});
  EXPECT_EQ(r.out, "printer 9B  41 -> 5C  e-grave\nSaved " + d.shown() + ".\n");
  changed[s.printer_offset + 0x9B - 0x20] = 0x5C;
  EXPECT_EQ(d.now(), changed);
}

TEST(ExportApply, AFailedSaveEndsWithStatusOne) {
  if (testing_windows_build() || testing_dos_build()) GTEST_SKIP() << "strace runs the POSIX build only";
  if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  Driver d;
  std::string file = d.table("one.txt", "printer 9B 5C\n");
  RunOptions options;
  options.args = {"--apply", file, d.dir.path};
  // Only the driver file's writes fail (-P). LeakSanitizer cannot work in a
  // traced process; the last setting of an option wins.
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string asan_options = std::string(asan ? asan : "") + ":detect_leaks=0";
  options.wrapper = {"env", "ASAN_OPTIONS=" + asan_options, "strace", "-f", "-qq", "-o", "/dev/null", "-P", d.path, "-e", "trace=write",
                     "-e", "inject=write:error=ENOSPC:when=1+"};
  RunResult r = run_kaltomod(options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "printer 9B  00 -> 5C  e-grave\n");
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
  EXPECT_EQ(d.now(), d.original);
}

// ---------------------------------------------------------------- load failures

TEST(ReadOnlyCommands, LoadFailuresGiveTheInteractiveMessageAndNeverWrite) {
  SampleDriver wrong;
  wrong.version_high = '2';
  const std::vector<std::vector<std::string>> commands = {
      {"--show"}, {"--show", "--printer", "cp437"}, {"--export"}, {"--test-page"},
      {"--test-screen"}, {"--apply", "cp437"}, {"--apply", "cp437", "--dry-run"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    TempDir none;
    std::vector<std::string> args = command;
    args.push_back(none.path);
    RunResult missing = run(args);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, not_found_text());

    Driver bad(wrong);
    Driver::State before = bad.state();
    args.back() = bad.dir.path;
    RunResult version = run(args);
    EXPECT_EQ(version.status, 1);
    EXPECT_EQ(version.out, "");
    EXPECT_EQ(version.err, "KALTO3.COD must be Version 3.01.xx\n");
    EXPECT_TRUE(bad.state() == before);
  }
}

// The driver file given in place of its directory: the commands' not-found
// text on standard error as ever, then the line that names the directory.
TEST(ReadOnlyCommands, NameTheDirectoryWhenGivenTheDriverFileItself) {
  for (const auto& command : std::vector<std::vector<std::string>>{
           {"--show"}, {"--export"}, {"--test-screen"}, {"--apply", "cp437"}}) {
    SCOPED_TRACE(command[0]);
    Driver d;
    std::vector<std::string> args = command;
    args.push_back(d.path);
    RunResult r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, not_found_text() + "kaltomod: " + d.path +
                         " is the driver file itself; give its directory: " + d.dir.path + "\n");
    EXPECT_EQ(d.now(), d.original);
  }
}

// The commands that never write on a driver file that may not be written,
// run under wrapper: each reads it as on a writable one; --apply says that
// it cannot open the file for writing, and why, and writes nothing.
void read_only_driver(const Driver& d, const std::vector<std::string>& wrapper, const std::string& why) {
  const std::vector<std::vector<std::string>> readers = {
      {"--show"}, {"--show", "--printer", "roman8"}, {"--export"}, {"--test-page"}, {"--test-screen"}};
  Driver::State before = d.state();
  for (const auto& command : readers) {
    SCOPED_TRACE(command[0]);
    std::vector<std::string> args = command;
    args.push_back(d.dir.path);
    RunResult writable = run(args);  // the same file, before it was made read-only
    ASSERT_EQ(writable.status, 0);
    RunOptions options;
    options.args = args;
    options.wrapper = {"env", "LC_ALL=C"};
    options.wrapper.insert(options.wrapper.end(), wrapper.begin(), wrapper.end());
    RunResult r = run_kaltomod(options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out == writable.out) << r.out.substr(0, 200);
  }
  for (const std::vector<std::string>& apply : {std::vector<std::string>{"--apply", "epson-germany"},
                                                 {"--apply", "epson-germany", "--dry-run"}}) {
    SCOPED_TRACE(apply.back());
    RunOptions options;
    options.args = apply;
    options.args.push_back(d.dir.path);
    options.wrapper = wrapper;
    RunResult r = run_kaltomod(options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kaltomod: " + d.shown() + ": can't open it for writing: " + why + "\n");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(d.state() == before);
}

// A file of mode 444, read by a user who does not own it (root may write
// anything: as root the run is made as user 65534 through setpriv).
TEST(ReadOnlyCommands, ReadADriverOfMode444) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "file modes, and another user through setpriv: Wine and DOSBox run as the "
                    "user that starts them, and as root open a read-only file for writing";
  Driver d;
  std::vector<std::string> wrapper;
  std::string why;
  if (!unprivileged_wrapper(wrapper, why)) GTEST_SKIP() << why;
  // The other user must be able to enter the directory, not write in it.
  ASSERT_EQ(chmod(d.dir.path.c_str(), 0755), 0);
  ASSERT_EQ(chmod(d.path.c_str(), 0444), 0);
  read_only_driver(d, wrapper, std::strerror(EACCES));
}

// An immutable file (chattr +i), which no one may open for writing, root
// included: the read-only driver that Wine and DOSBox can be shown, since
// they run as root and there open a file of mode 444 for writing.
struct Immutable {
  explicit Immutable(const std::string& file) : path(file) {
    made = std::system(("chattr +i '" + path + "' 2>/dev/null").c_str()) == 0;
  }
  ~Immutable() {
    if (made) (void)std::system(("chattr -i '" + path + "'").c_str());
  }
  std::string path;
  bool made = false;
};

TEST(ReadOnlyCommands, ReadAnImmutableDriver) {
  if (testing_dosbox_x())
    GTEST_SKIP() << "DOSBox-X runs on copies of the files in memory, which no host attribute "
                    "reaches, and opens a file of DOS's read-only attribute for writing";
  Driver d;
  Immutable fixed(d.path);
  if (!fixed.made) GTEST_SKIP() << "chattr +i needs root and a file system that has it";
  // Wine's words for the Windows error, DOS's own, Linux's.
  const char* why = testing_windows_build() ? "Permission denied"
                    : testing_dos_build()   ? "Access denied"
                                            : std::strerror(EPERM);
  read_only_driver(d, {}, why);
}

// A read-only mount: the directory bound read-only over itself in a mount
// namespace of the run's own, which needs root (or a user namespace).
TEST(ReadOnlyCommands, ReadADriverOnAReadOnlyMount) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "Linux mount namespaces; Wine and DOSBox see the host's files through their own layers";
  Driver d;
  const std::string script =
      "mount --bind \"$D\" \"$D\" && mount -o remount,bind,ro \"$D\" && exec \"$0\" \"$@\"";
  std::vector<std::string> wrapper = {"env", "D=" + d.dir.path, "unshare", "-m", "sh", "-c", script};
  std::string probe = "D='" + d.dir.path + "' unshare -m sh -c '" +
                      "mount --bind \"$D\" \"$D\" && mount -o remount,bind,ro \"$D\" && ! touch \"$D/x\"' 2>/dev/null";
  if (std::system(probe.c_str()) != 0)
    GTEST_SKIP() << "no private read-only bind mount here (unshare -m needs root)";
  read_only_driver(d, wrapper, std::strerror(EROFS));
}

const std::string kLocked = "KALTO3.COD is open in another kaltomod session; end that one first\n";

const std::vector<std::vector<std::string>> kReaders = {
    {"--show"}, {"--export"}, {"--test-page"}, {"--test-screen"}};

// An editing session holds the file alone: none of the commands that only
// read may run beside it.
TEST(ReadOnlyCommands, RefuseAFileOpenInASession) {
  if (testing_dos_build())
    GTEST_SKIP() << "DOS has no locks without SHARE, and runs one program at a time";
  Driver d;
  LiveRun session;
  RunOptions options;
  options.args = {d.dir.path};
  live_start(session, options);
  ASSERT_TRUE(live_wait_out(session, "Enter selection: "));
  for (const auto& command : kReaders) {
    SCOPED_TRACE(command[0]);
    RunResult r = run({command[0], d.dir.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kLocked);
  }
  live_send(session, "Q");
  EXPECT_EQ(live_finish(session).status, 0);
}

// Whether /proc/locks shows a shared flock on the file with this inode.
bool read_locked(ino_t inode) {
  std::ifstream locks("/proc/locks");
  std::string suffix = ":" + std::to_string(inode) + " ";
  for (std::string line; std::getline(locks, line);)
    if (line.find("FLOCK") != std::string::npos && line.find("READ") != std::string::npos &&
        line.find(suffix) != std::string::npos)
      return true;
  return false;
}

// A --show held inside its run, its shared lock taken (strace delays its
// read of the file): the other read-only commands run beside it, while an
// editing session and --apply are refused, as a session refuses them.
TEST(ReadOnlyCommands, RunTogetherButNotBesideAWriter) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "strace holds the POSIX build inside a system call";
  if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  if (!std::filesystem::exists("/proc/locks")) GTEST_SKIP() << "no /proc/locks to see the lock in";
  Driver d;
  struct stat st {};
  ASSERT_EQ(stat(d.path.c_str(), &st), 0);
  RunResult plain = run({"--show", d.dir.path});
  ASSERT_EQ(plain.status, 0);
  const char* asan = std::getenv("ASAN_OPTIONS");
  LiveRun held;
  RunOptions options;
  options.args = {"--show", d.dir.path};
  options.wrapper = {"env", "LC_ALL=C", "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0",
                     "strace", "-f", "-qq", "-o", "/dev/null", "-P", d.path,
                     "-e", "trace=read", "-e", "inject=read:delay_exit=4000000:when=1"};
  live_start(held, options);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!read_locked(st.st_ino) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(read_locked(st.st_ino));

  for (const auto& command : kReaders) {
    SCOPED_TRACE(command[0]);
    RunResult r = run({command[0], d.dir.path});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
  }
  RunResult session = run({d.dir.path});
  EXPECT_EQ(session.status, 1);
  EXPECT_EQ(session.err, kLocked);
  RunResult apply = run({"--apply", "epson-germany", d.dir.path});
  EXPECT_EQ(apply.status, 1);
  EXPECT_EQ(apply.out, "");
  EXPECT_EQ(apply.err, kLocked);
  ASSERT_TRUE(read_locked(st.st_ino)) << "the held --show ended too early to show anything";

  const RunResult& r = live_finish(held);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out == plain.out);
  EXPECT_EQ(d.now(), d.original);
}

TEST(ReadOnlyCommands, ReadNeverWriteTheFile) {
  Driver d(odd_driver());
  Driver::State before = d.state();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--show"}, {"--export"}, {"--test-page", "--printer", "roman8"}, {"--test-screen"}}) {
    std::vector<std::string> a = args;
    a.push_back(d.dir.path);
    EXPECT_EQ(run(a).status, 0) << args[0];
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(d.state() == before);
}

TEST(ReadOnlyCommands, OutputThatCannotBeWrittenIsAFailure) {
  if (testing_windows_build() || testing_dos_build() || !std::filesystem::exists("/dev/full"))
    GTEST_SKIP() << "needs the POSIX build and /dev/full";
  Driver d;
  RunOptions options;
  options.args = {"--export", d.dir.path};
  options.wrapper = {"sh", "-c", "exec \"$0\" \"$@\" >/dev/full"};
  RunResult r = run_kaltomod(options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kaltomod: error writing standard output: " + std::string(std::strerror(ENOSPC)) + "\n");
  // In one write, as every message is, so that it arrives whole.
  if (std::system("command -v strace >/dev/null 2>&1") != 0) return;
  std::string log = d.dir.file("trace.log");
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.wrapper = {"env", "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0",
                     "strace", "-f", "-qq", "-o", log, "-e", "trace=write", "-e", "signal=none",
                     "sh", "-c", "exec \"$0\" \"$@\" >/dev/full"};
  EXPECT_EQ(run_kaltomod(options).status, 1);
  Bytes bytes = read_file(log);
  std::string text(bytes.begin(), bytes.end());
  int to_error = 0;
  for (std::size_t at = text.find("write(2, "); at != std::string::npos; at = text.find("write(2, ", at + 1))
    ++to_error;
  EXPECT_EQ(to_error, 1) << text;
}

// Standard output closed: a command does its work (--apply saves), says
// once that its output was lost, and ends with status 1, as coreutils do.
TEST(ReadOnlyCommands, AClosedStandardOutputEndsWithStatusOneAfterTheWork) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "the descriptors that the shell closes are the host's";
  Driver d;
  std::string table = d.table("one.txt", "printer 9B 5C\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--export", d.dir.path}, {"--apply", table, d.dir.path}}) {
    SCOPED_TRACE(args[0]);
    RunOptions options;
    options.args = args;
    options.wrapper = {"sh", "-c", "exec \"$0\" \"$@\" >&-"};
    RunResult r = run_kaltomod(options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kaltomod: error writing standard output: " + std::string(std::strerror(EBADF)) + "\n");
  }
  Bytes saved = d.original;
  saved[SampleDriver{}.printer_offset + 0x9B - 0x20] = 0x5C;
  EXPECT_EQ(d.now(), saved);
}

// ---------------------------------------------------------------- --output

// A run whose standard output is compared byte for byte (DOS's CR LF kept).
RunResult run_raw(const std::vector<std::string>& args, const std::string& cwd = "") {
  RunOptions options;
  options.args = args;
  options.cwd = cwd;
  options.wrapper = {"env", "LC_ALL=C", "KALTOMOD_DOS_RAW_OUTPUT=1"};
  return run_kaltomod(options);
}

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// What each command writes goes to FILE instead of standard output, the
// very bytes, whether FILE was there (its old content replaced whole) or
// not; nothing else is left in its directory.
TEST(Output, FileHoldsExactlyWhatStandardOutputWouldCarry) {
  Driver d(odd_driver());
  const std::vector<std::vector<std::string>> commands = {
      {"--export"},
      {"--show"},
      {"--show", "--printer", "epson-germany"},
      {"--presets", "epson-germany"},
      {"--test-page", "--printer", "epson-germany", "--select"},
      {"--test-screen"},
  };
  for (const auto& command : commands) {
    for (bool there : {false, true}) {
      SCOPED_TRACE(command[0] + (command.size() > 1 ? " " + command[1] : "") + (there ? ", over a file" : ""));
      std::vector<std::string> args = command;
      if (command[0] != "--presets") args.push_back(d.dir.path);
      RunResult plain = run_raw(args);
      ASSERT_EQ(plain.status, 0) << plain.err;
      std::string file = d.dir.file("OUT.TXT");
      if (there) {
        ASSERT_TRUE(write_file(file, Bytes(5000, 'x')));
        if (!testing_windows_build() && !testing_dos_build()) chmod(file.c_str(), 0640);
      }
      args.insert(args.begin() + 1, {"--output", file});
      RunResult r = run_raw(args);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "");
      Bytes got = read_file(file);
      EXPECT_EQ(std::string(got.begin(), got.end()), plain.out);
      if (!testing_windows_build() && !testing_dos_build()) {
        // FILE's permissions where it was there; a new file's otherwise.
        struct stat st {};
        stat(file.c_str(), &st);
        mode_t mask = umask(0);
        umask(mask);
        EXPECT_EQ(st.st_mode & 07777, there ? 0640u : (0666u & ~mask));
      }
      EXPECT_EQ(names_in(d.dir.path), (std::set<std::string>{"KALTO3.COD", "OUT.TXT"}));
      std::filesystem::remove(file);
    }
  }
  EXPECT_EQ(d.now(), d.original);
}

// The driver file itself (under any name that leads to it) and a directory
// are refused: status 1, a line that says why, nothing written anywhere.
TEST(Output, RefusesTheDriverFileAndADirectory) {
  Driver d;
  std::filesystem::create_directory(d.dir.file("SUB"));
  struct Case {
    std::string file;
    std::string why;
  };
  std::vector<Case> cases = {
      {d.path, " is the driver file itself: --output does not write over it"},
      {d.dir.file("SUB"), " is a directory: --output needs a file"},
      {d.dir.path, " is a directory: --output needs a file"},
  };
  if (testing_windows_build() || testing_dos_build()) {
    // The same file under its name in another case.
    cases.push_back({d.dir.file("kalto3.cod"), " is the driver file itself: --output does not write over it"});
  } else {
    std::filesystem::create_symlink("KALTO3.COD", d.dir.file("LINK"));
    std::filesystem::create_hard_link(d.path, d.dir.file("HARD"));
    for (const char* other : {"LINK", "HARD"})
      cases.push_back({d.dir.file(other), " is the driver file itself: --output does not write over it"});
  }
  for (const Case& c : cases) {
    for (const char* command : {"--export", "--test-page"}) {
      SCOPED_TRACE(c.file + " " + command);
      std::set<std::string> before = names_in(d.dir.path);
      RunResult r = run_raw({command, "--output", c.file, d.dir.path});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "kaltomod: " + c.file + c.why + "\n");
      EXPECT_EQ(d.now(), d.original);
      EXPECT_EQ(names_in(d.dir.path), before);
    }
  }
}

// A new file that cannot be made (its directory is not there) is told,
// with status 1, and nothing is made.
TEST(Output, ANewFileThatCannotBeMadeIsTold) {
  Driver d;
  std::string file = d.dir.file("NONE/OUT.TXT");
  RunResult r = run_raw({"--export", "--output", file, d.dir.path});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  const std::string said = "kaltomod: " + file + ": can't make a new file beside it: ";
  EXPECT_EQ(r.err.rfind(said, 0), 0u) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_EQ(names_in(d.dir.path), std::set<std::string>{"KALTO3.COD"});
}

// A device is written directly: a FIFO's reader gets the bytes (POSIX); the
// null device takes them and no file is made (everywhere).
TEST(Output, ADeviceIsWrittenDirectly) {
  Driver d;
  std::string null = testing_windows_build() || testing_dos_build() ? "NUL" : "/dev/null";
  RunResult r = run_raw({"--test-page", "--output", null, d.dir.path}, d.dir.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(names_in(d.dir.path), std::set<std::string>{"KALTO3.COD"});
  if (testing_windows_build() || testing_dos_build()) return;
  std::string fifo = d.dir.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    got = text.str();
  });
  r = run_raw({"--test-page", "--output", fifo, d.dir.path});
  reader.join();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(got, run_raw({"--test-page", d.dir.path}).out);
  EXPECT_EQ(names_in(d.dir.path), (std::set<std::string>{"KALTO3.COD", "fifo"}));
}

// A failure anywhere on the way (the write, the flush to disk, the close,
// the rename) is told, with status 1, and leaves FILE as it was (or not
// there) and no new file beside it; a device that fails is told too.
TEST(Output, AFailureLeavesNoPartialFile) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "strace injects failures into the POSIX build's system calls";
  if (std::system("strace -qq -o /dev/null -e inject=fsync:error=EIO true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "strace cannot inject faults here";
  struct Case {
    const char* fault;  // strace inject=
    std::string said;   // after "kaltomod: FILE"
  };
  const Case cases[] = {
      {"write:error=ENOSPC:when=1", ": the write failed: " + std::string(std::strerror(ENOSPC))},
      {"fsync:error=EIO:when=1", ": the flush to disk failed: " + std::string(std::strerror(EIO))},
      {"rename:error=EXDEV:when=1",
       ": can't put the new file in its place: " + std::string(std::strerror(EXDEV))},
  };
  for (const Case& c : cases) {
    for (bool there : {false, true}) {
      SCOPED_TRACE(std::string(c.fault) + (there ? ", over a file" : ""));
      Driver d;
      std::string file = d.dir.file("OUT.TXT");
      if (there) {
        ASSERT_TRUE(write_file(file, Bytes{'o', 'l', 'd'}));
      }
      TempDir logs;
      RunOptions options;
      options.args = {"--export", "--output", file, d.dir.path};
      // LeakSanitizer cannot work in a process that strace traces; the last
      // setting of an option wins.
      const char* asan = std::getenv("ASAN_OPTIONS");
      options.wrapper = {"env", "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0",
                         "strace", "-f", "-qq", "-o", logs.file("log"), "-e",
                         "trace=write,fsync,rename", "-e", std::string("inject=") + c.fault};
      RunResult r = run_kaltomod(options);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "kaltomod: " + file + c.said + "\nkaltomod: " + file + ": nothing was written\n");
      if (there) {
        EXPECT_EQ(read_file(file), (Bytes{'o', 'l', 'd'}));
      }
      std::set<std::string> left = {"KALTO3.COD"};
      if (there) left.insert("OUT.TXT");
      EXPECT_EQ(names_in(d.dir.path), left);
    }
  }
  if (!std::filesystem::exists("/dev/full")) return;
  Driver d;
  RunResult r = run_raw({"--export", "--output", "/dev/full", d.dir.path});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kaltomod: /dev/full: the write failed: " + std::string(std::strerror(ENOSPC)) + "\n");
}

// ---------------------------------------------------------------- --test-page

// The test page, worked out here from the map.
std::string test_page(const std::string& shown, const std::array<std::uint8_t, 128>& map,
                      const std::string& set = "", const std::vector<std::string>& prints = {}) {
  std::string page = "KALTO III printer test page: " + shown + "\r\n";
  if (!set.empty()) page += "After each byte: what " + set + " prints there.\r\n";
  page += "\r\n";
  for (int host = 0x20; host <= 0x9F; ++host) {
    if (!has_char(host)) continue;
    std::uint8_t code = map[host - 0x20];
    page += hex2(static_cast<unsigned>(host)) + "  " + pad(name(host), 11) + " : ";
    if (code == 0) {
      page += "(none)\r\n";
      continue;
    }
    page += static_cast<char>(code);
    if (!set.empty()) page += "       " + prints[code];
    page += "\r\n";
  }
  page += "\r\nLetters:";
  for (int host = 0x81; host <= 0x9F; ++host)
    if (is_letter(host)) page += std::string(" ") + static_cast<char>(map[host - 0x20] ? map[host - 0x20] : ' ');
  return page + "\r\n\f";
}

// --test-page: its output byte for byte, CR LF included (which the DOS
// wrapper otherwise makes LF).
RunResult page(const std::vector<std::string>& args, const std::string& locale = "C") {
  RunOptions options;
  options.args = args;
  options.wrapper = {"env", "LC_ALL=" + locale, "KALTOMOD_DOS_RAW_OUTPUT=1"};
  return run_kaltomod(options);
}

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
  s.printer_map[0x90 - 0x20] = 0x84;
  s.printer_map[0x9F - 0x20] = 0xF1;
  Driver d(s);
  RunResult r = page({"--test-page", d.dir.path}, "C.UTF-8");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, test_page(d.shown(), s.printer_map));
  EXPECT_NE(r.out.find("\r\n30  0           : (none)\r\n"), std::string::npos);
  EXPECT_NE(r.out.find("\r\n31  1           : \xF5\r\n"), std::string::npos);
  EXPECT_NE(r.out.find("\r\n9B  e-grave     : \\\r\n"), std::string::npos);
}

TEST(TestPage, WithAPrinterSetNamesWhatItPrints) {
  Driver d;
  ASSERT_EQ(run({"--apply", "cp437", d.dir.path}).status, 0);
  SampleDriver s;
  for (int host = 0x20; host <= 0x7E; ++host) s.printer_map[host - 0x20] = static_cast<std::uint8_t>(host);
  const int cp437[29] = {0x86, 0x8F, 0x87, 0x80, 0x91, 0x92, 0x98, 0xA5, 0xA0, 0x82, 0xA1, 0xA2, 0xA3, 0x84, 0x89,
                         0x8B, 0x94, 0x81, 0x83, 0x88, 0x8C, 0x93, 0x96, 0x85, 0x8A, 0x8D, 0x95, 0x97, 0xA4};
  std::vector<std::string> prints(256);
  int k = 0;
  for (int host = 0x20; host <= 0x9F; ++host) {
    if (!has_char(host)) continue;
    int code = host <= 0x7E ? host : cp437[k++];
    s.printer_map[host - 0x20] = static_cast<std::uint8_t>(code);
    prints[code] = name(host);
  }
  RunResult r = page({"--test-page", "--printer", "cp437", d.dir.path});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, test_page(d.shown(), s.printer_map, "cp437", prints));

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
      for (int i = 0; i < 128; ++i) s.printer_map[i] = static_cast<std::uint8_t>((0x20 + i + shift) % 256);
      s.printer_map[0x60] = 0x01;  // 80 + 0x80 would be 00: no code
      Driver d(s);
      RunResult r = page({"--test-page", "--printer", set, d.dir.path});
      ASSERT_EQ(r.status, 0) << r.err;
      // "41  A           : A       A": the name follows the byte.
      for (std::size_t at = r.out.find("\r\n\r\n") + 4, end; (end = r.out.find("\r\n", at)) != at; at = end + 2) {
        std::string line = r.out.substr(at, end - at);
        if (line.find("(none)") != std::string::npos) continue;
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

// The page with --select: a line that names the command and the page's
// heading, each ended, in the printer's set as it was; then the command;
// then the rows as they are without --select.
TEST(TestPage, SelectSendsTheCommandThatSelectsTheSetBeforeTheRows) {
  Driver d;
  struct Case {
    std::vector<std::string> options;
    std::string command;
    std::string line;
  };
  const std::string pc437 = "\x1B@\x1Bt\x01\x1B" "6";
  const Case cases[] = {
      {{"--printer", "epson-germany", "--select"}, std::string("\x1B@\x1BR\x02", 5),
       "Sent first: Epson ESC @ ESC R 2 (1B 40 1B 52 02) for epson-germany"},
      {{"--printer=epson-usa", "--select=epson"}, std::string("\x1B@\x1BR\x00", 5),
       "Sent first: Epson ESC @ ESC R 0 (1B 40 1B 52 00) for epson-usa"},
      {{"--select", "--printer", "epson-latin-america"}, "\x1B@\x1BR\x0C",
       "Sent first: Epson ESC @ ESC R 12 (1B 40 1B 52 0C) for epson-latin-america"},
      {{"--printer", "roman8", "--select"}, "\x1B(8U", "Sent first: PCL ESC ( 8 U (1B 28 38 55) for roman8"},
      {{"--printer", "roman8", "--select=pcl"}, "\x1B(8U", "Sent first: PCL ESC ( 8 U (1B 28 38 55) for roman8"},
      {{"--printer", "latin1", "--select"}, "\x1B(0N", "Sent first: PCL ESC ( 0 N (1B 28 30 4E) for latin1"},
      {{"--printer", "latin1", "--select=pcl"}, "\x1B(0N", "Sent first: PCL ESC ( 0 N (1B 28 30 4E) for latin1"},
      {{"--printer", "latin1", "--select=epson"}, std::string("\x1B@\x1B(t\x03\x00\x01\x1D\x10\x1Bt\x01\x1B" "6", 15),
       "Sent first: Epson ESC @ ESC ( t 3 0 1 29 16 ESC t 1 ESC 6 (1B 40 1B 28 74 03 00 01 1D 10 1B 74 01 1B 36) for latin1"},
      {{"--printer", "cp1252", "--select"}, "\x1B(19U", "Sent first: PCL ESC ( 1 9 U (1B 28 31 39 55) for cp1252"},
      {{"--printer", "cp437", "--select=epson"}, pc437,
       "Sent first: Epson ESC @ ESC t 1 ESC 6 (1B 40 1B 74 01 1B 36) for cp437"},
      {{"--printer", "cp437", "--select=pcl"}, "\x1B(10U", "Sent first: PCL ESC ( 1 0 U (1B 28 31 30 55) for cp437"},
      {{"--printer", "cp850", "--select=pcl"}, "\x1B(12U", "Sent first: PCL ESC ( 1 2 U (1B 28 31 32 55) for cp850"},
      {{"--printer", "cp850", "--select=epson"}, std::string("\x1B@\x1B(t\x03\x00\x01\x03\x00\x1Bt\x01\x1B" "6", 15),
       "Sent first: Epson ESC @ ESC ( t 3 0 1 3 0 ESC t 1 ESC 6 (1B 40 1B 28 74 03 00 01 03 00 1B 74 01 1B 36) for cp850"},
      {{"--printer", "cp858", "--select"}, std::string("\x1B@\x1B(t\x03\x00\x01\x2C\x00\x1Bt\x01\x1B" "6", 15),
       "Sent first: Epson ESC @ ESC ( t 3 0 1 44 0 ESC t 1 ESC 6 (1B 40 1B 28 74 03 00 01 2C 00 1B 74 01 1B 36) for cp858"},
      {{"--printer", "cp858", "--select=epson"}, std::string("\x1B@\x1B(t\x03\x00\x01\x2C\x00\x1Bt\x01\x1B" "6", 15),
       "Sent first: Epson ESC @ ESC ( t 3 0 1 44 0 ESC t 1 ESC 6 (1B 40 1B 28 74 03 00 01 2C 00 1B 74 01 1B 36) for cp858"},
      {{"--printer", "cp865", "--select"}, std::string("\x1B@\x1B(t\x03\x00\x01\x09\x00\x1Bt\x01\x1B" "6", 15),
       "Sent first: Epson ESC @ ESC ( t 3 0 1 9 0 ESC t 1 ESC 6 (1B 40 1B 28 74 03 00 01 09 00 1B 74 01 1B 36) for cp865"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args = {"--test-page", d.dir.path};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::vector<std::string> plain = args;
    plain.erase(std::find_if(plain.begin(), plain.end(), [](const std::string& a) { return a.rfind("--select", 0) == 0; }));
    RunResult with = page(args), without = page(plain);
    ASSERT_EQ(with.status, 0) << with.err;
    ASSERT_EQ(without.status, 0) << without.err;
    EXPECT_EQ(with.err, "");
    // The heading, "After each byte" and the empty line, then the rows.
    std::size_t rows = without.out.find("\r\n\r\n") + 4;
    ASSERT_EQ(without.out.compare(rows, 10, "20  Space "), 0) << without.out;
    EXPECT_EQ(with.out, c.line + "\r\n" + without.out.substr(0, rows) + c.command + without.out.substr(rows));
    // Between the command and the first row: nothing.
    std::size_t command = with.out.find(c.command);
    ASSERT_NE(command, std::string::npos);
    EXPECT_EQ(with.out.compare(command + c.command.size(), 10, "20  Space "), 0);
  }
  // Without --select the page is what it was.
  EXPECT_EQ(page({"--test-page", d.dir.path}).out, test_page(d.shown(), SampleDriver{}.printer_map));
}

TEST(TestPage, SelectUsageErrorsSayWhatAndOpenNothing) {
  TempDir empty;  // no driver: opening anything would say so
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
    EXPECT_EQ(there.err, "kaltomod: " + message + "\nTry 'kaltomod --help'.\n");
  }
}

// ---------------------------------------------------------------- --test-screen

// The box for these codes, each drawn as glyph(code).
template <typename Glyph>
std::string test_screen(const std::string& shown, const std::array<std::uint8_t, 10>& g, Glyph glyph) {
  auto rule = [&](int left, int right) {
    std::string s = glyph(g[left]);
    for (int i = 0; i < 36; ++i) s += glyph(g[4]);
    return s + glyph(g[right]) + "\n";
  };
  auto row = [&](const std::string& inside) {
    return glyph(g[5]) + pad(inside, 36) + glyph(g[5]) + "\n";
  };
  std::string out = "Screen graphics test of " + shown + "\n\n" + rule(2, 3);
  // pad() counts bytes: the pieces with glyphs are padded by hand.
  auto with = [&](int item, const std::string& text, int width) {
    return " " + glyph(g[item]) + " " + text + std::string(static_cast<std::size_t>(width), ' ');
  };
  out += glyph(g[5]) + " Smith, John" + with(9, "b. 1901", 0) + with(9, "Boston", 5) + glyph(g[5]) + "\n";
  out += row("") + glyph(g[5]) + with(6, "John Smith", 23) + glyph(g[5]) + "\n";
  out += glyph(g[5]) + with(7, "Mary Jones", 23) + glyph(g[5]) + "\n" + row("");
  out += glyph(g[5]) + with(8, "Children", 25) + glyph(g[5]) + "\n";
  out += glyph(g[5]) + with(8, "Events", 27) + glyph(g[5]) + "\n" + rule(0, 1);
  out += "\nItem  Code  Shown  Name\n";
  for (int item = 0; item < 10; ++item)
    out += pad(std::to_string(item), 6) + pad(hex2(g[item]), 6) + glyph(g[item]) + "      " + kItemNames[item] + "\n";
  return out;
}

std::string raw(std::uint8_t c) { return std::string(1, c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c)); }

TEST(TestScreen, RawBytesWithoutAUtf8Locale) {
  SampleDriver s;  // its bullet is 07
  Driver d(s);
  RunResult r = run({"--test-screen", d.dir.path}, "C");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, test_screen(d.shown(), s.graphics, raw));
  EXPECT_NE(r.out.find("\n\xB3 \? Children"), std::string::npos) << "07 is shown as ?";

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
  controls.graphics = {0x00, 0x0A, 0x0D, 0x1B, 0x7F, 0x08, 0x07, 0x09, 0x0C, 0x1F};
  Driver c(controls);
  RunResult cr = run({"--test-screen", c.dir.path}, "C");
  EXPECT_EQ(cr.out, test_screen(c.shown(), controls.graphics, raw));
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
    default: return c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : "<?>";
  }
}

TEST(TestScreen, Cp437GlyphsOnAUtf8Locale) {
  if (testing_windows_build()) GTEST_SKIP() << "the Windows build takes UTF-8 from its console, not the locale";
  if (testing_dos_build()) GTEST_SKIP() << "DOS's console is code page 437: no UTF-8 locale";
  Driver d;
  ASSERT_EQ(run({"--apply", "graphics-ibm", d.dir.path}).status, 0);
  SampleDriver ibm;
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
  std::string tm = "tmux -L " + socket + " -f /dev/null ";
  std::string start = "env LC_ALL=C.UTF-8 " + tm + "new-session -d -x 90 -y 40 \"env LC_ALL=C.UTF-8 '" +
                      kaltomod_path() + "' --test-screen '" + dir + "'; sleep 60\"";
  if (std::system(start.c_str()) != 0) return "";
  std::string screen;
  for (int tries = 0; tries < 100 && screen.find("Panel separator") == std::string::npos; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    FILE* p = popen((tm + "capture-pane -p -t 0 2>/dev/null").c_str(), "r");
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
  EXPECT_NE(ibm.find("8     FE    ■      Bullet symbol"), std::string::npos) << ibm;
  ASSERT_EQ(run({"--apply", "graphics-ascii", d.dir.path}).status, 0);
  std::string ascii = tmux_screen(d.dir.path, socket);
  EXPECT_NE(ascii.find("+------------------------------------+\n| Smith, John | b. 1901 | Boston     |\n"),
            std::string::npos) << ascii;
  EXPECT_NE(ascii.find("| * Events                           |\n"), std::string::npos) << ascii;
}

}  // namespace
