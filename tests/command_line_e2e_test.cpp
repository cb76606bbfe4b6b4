// The command line end to end: usage errors, --presets, and what each
// command opens; the built kaltomod on temp driver files, outputs compared
// byte for byte.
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

// ---------------------------------------------------------------- usage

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
                           "--test-page", "--test-screen", "\"--\" ends them"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
  // Each build speaks of its own platform only: its paths, its screen and
  // its way to the printer.
  struct Platform {
    bool built;
    std::vector<std::string> words;
  };
  const Platform platforms[] = {
      {!testing_windows_build() && !testing_dos_build(),
       {"on POSIX systems\n\"\\\" is read as \"/\". Nothing is written",
        "both tables in characters (glyphs on a UTF-8 terminal)\n", "(> /dev/lp0 or | lp)\n"}},
      {testing_windows_build() || testing_dos_build(),
       {"current\ndirectory, such as C:\\KALTO.\nNothing is written"}},
      {testing_windows_build(),
       {"both tables in characters (glyphs in a UTF-8 console)\n", "(--output PRN, or --output LPT1)\n"}},
      {testing_dos_build(), {"both tables in characters (by their font table names)\n", "(> PRN, or --output PRN)\n"}},
  };
  for (const Platform& platform : platforms)
    for (const std::string& word : platform.words)
      EXPECT_EQ(r.out.find(word) != std::string::npos, platform.built) << word << "\n" << r.out;
  for (std::size_t at = 0, next; (next = r.out.find('\n', at)) != std::string::npos; at = next + 1)
    EXPECT_LE(next - at, 79u) << r.out.substr(at, next - at);
  EXPECT_NE(r.out.find("  --select[=FAMILY] with --test-page --printer SET"), std::string::npos);
  // Every build names what a printer set prints; DOS shows code page 437's
  // characters as such.
  EXPECT_EQ(r.out.find("U+"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("437's character where it has one, and\nby name where it has not.") != std::string::npos,
            testing_dos_build());
}

std::string source_file(const std::string& path) {
  std::ifstream in(std::string(KALTOMOD_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The presets as the sources name them: each file of presets/, in the
// order of its "# order: N" line, and after each the aliases of its
// "# also:" line.
std::vector<std::string> source_preset_names(bool aliases) {
  std::map<long, std::pair<std::string, std::string>> by_order;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(KALTOMOD_SOURCE_DIR) + "/presets")) {
    if (entry.path().extension() != ".txt") continue;
    std::string name = entry.path().stem().string();
    std::string file = source_file("presets/" + name + ".txt");
    std::size_t order = file.find("\n# order: ");
    EXPECT_NE(order, std::string::npos) << name;
    if (order == std::string::npos) continue;
    std::size_t also = file.find("\n# also:");
    std::string more = also == std::string::npos ? "" : file.substr(also + 9, file.find('\n', also + 1) - also - 9);
    EXPECT_TRUE(by_order.emplace(std::stol(file.substr(order + 10)), std::pair{name, more}).second) << name;
  }
  std::vector<std::string> names;
  for (const auto& [order, preset] : by_order) {
    names.push_back(preset.first);
    std::stringstream more(preset.second);
    for (std::string alias; aliases && more >> alias;) names.push_back(alias);
  }
  return names;
}

TEST(PresetList, ListsEachPresetOnALineAndEachOneApplies) {
  RunResult r = run({"--presets"});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> names;
  for (std::size_t at = 0, next; (next = r.out.find('\n', at)) != std::string::npos; at = next + 1)
    names.push_back(r.out.substr(at, r.out.find(' ', at) - at));
  const std::vector<std::string> expected = source_preset_names(false);
  EXPECT_EQ(names, expected);
  EXPECT_EQ(names[0], "cp437");
  // The name, the description, "(also" and the aliases only, then what it
  // prints on DOSBox-X's printer.
  for (const char* line :
       {"\ncp437                IBM code page 437: DOSBox-X's emulated printer, IBM-mode printers (also cp850 cp858 "
        "cp865); on DOSBox-X's printer: its own letters, with no --select where DOS has code page 437 loaded, and "
        "with --select=epson (the PC437 table) whatever it has; a printer without ESC/P2 may print that command's "
        "(t\n",
        "\nepson-france         Epson national character set 1, France (ESC R 1); on DOSBox-X's printer: its own "
        "letters (5B as the masculine ordinal, not the degree sign)\n",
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
  ASSERT_EQ(names, source_preset_names(true));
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

}  // namespace
