// The two informational options, and that the first argument that is no
// option is still the directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "run_program.h"
#include "sample_driver.h"
#include "screens.h"

namespace {

const std::string kText = SampleDriver{}.text;

RunResult run(std::vector<std::string> args, std::string input, std::string cwd = "") {
  RunOptions options;
  options.args = std::move(args);
  options.input = std::move(input);
  options.cwd = std::move(cwd);
  return run_kaltomod(options);
}

// A Q session in a scratch directory: banner, heading, menu, echoed Q.
std::string quit_session(const std::string& shown_path) {
  return banner() + heading(shown_path, kText) + main_menu_screen() + "Q\n\n";
}

TEST(InformationalOptions, PrintOnlyTheirTextAndExitZero) {
  TempDir dir;
  auto driver = make_sample_driver(SampleDriver{});
  ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), driver));
  struct Case {
    std::vector<std::string> args;
    bool version;
  };
  const Case cases[] = {
      {{"--version"}, true},
      {{"--version", "somewhere"}, true},
      {{"--help"}, false},
      {{"--help", "--version"}, false},
  };
  for (const Case& c : cases) {
    // A driver file is at hand and input offers a session: neither is used.
    RunResult r = run(c.args, "AQ\nW", dir.path);
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    if (c.version) {
      EXPECT_EQ(r.out, "kaltomod " KALTOMOD_VERSION "\n"
                       "Copyright 2026 the kaltomod developers\n"
                       "License MIT: <https://opensource.org/licenses/MIT>.\n"
                       "This is free software: you are free to change and redistribute it.\n"
                       "There is NO WARRANTY, to the extent permitted by law.\n");
    } else {
      EXPECT_EQ(r.out.rfind("Usage: kaltomod [DIRECTORY]\n", 0), 0u) << r.out;
      EXPECT_NE(r.out.find("--version"), std::string::npos);
      // The last line says where this build's own manual is.
      const std::string last = testing_dos_build()       ? "DOC\\KALTOMOD\\KALTOMOD.TXT in the zip"
                               : testing_windows_build() ? "kaltomod.txt, beside kaltomod.exe"
                                                         : "man kaltomod";
      EXPECT_TRUE(r.out.ends_with("\nFull documentation: " + last + ".\n")) << r.out;
      EXPECT_EQ(r.out.find("KALTOMOD  KALTO III"), std::string::npos) << "the banner was printed";
    }
    EXPECT_EQ(read_file(dir.file("KALTO3.COD")), driver);
  }
}

TEST(InformationalOptions, TheFirstArgumentThatIsNoOptionIsTheDirectory) {
  TempDir dir;
  auto driver = make_sample_driver(SampleDriver{});
  // Directories whose names only look like the options.
  for (const char* name : {"--helpx", "-h", "help"}) {
    std::filesystem::create_directory(dir.file(name));
    ASSERT_TRUE(write_file(dir.file(name) + "/KALTO3.COD", driver));
  }
  ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), driver));
  struct Case {
    std::vector<std::string> args;
    std::string shown;
  };
  const Case cases[] = {
      {{"help"}, "HELP\\KALTO3.COD"},
      {{"help", "further", "ignored"}, "HELP\\KALTO3.COD"},
      {{"--", "--helpx"}, "--HELPX\\KALTO3.COD"},
      {{"--", "-h", "--version"}, "-H\\KALTO3.COD"},
      {{".", "--"}, ".\\KALTO3.COD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1 % c.args.size()]);
    RunResult r = run(c.args, "Q", dir.path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, quit_session(c.shown));
  }
}

TEST(InformationalOptions, ALookAlikeIsAUsageError) {
  TempDir dir;
  auto driver = make_sample_driver(SampleDriver{});
  ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), driver));
  struct Case {
    const char* arg;
    const char* message;
  };
  const Case cases[] = {
      {"--helpx", "unrecognized option '--helpx'"},
      {"--Help", "unrecognized option '--Help'"},
      {"-h", "unrecognized option '-h'"},
      {"--versio", "unrecognized option '--versio'"},
      {"--version ", "unrecognized option '--version '"},
      {"--help=1", "option '--help' doesn't allow an argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    if (testing_dos_build() && std::string(c.arg).back() == ' ') continue;  // no blank in a DOS argument
    RunResult r = run({c.arg}, "Q", dir.path);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("kaltomod: ") + c.message + "\nTry 'kaltomod --help'.\n");
    EXPECT_EQ(read_file(dir.file("KALTO3.COD")), driver);
  }
}

// The grid names, for each printer code, the lowest host code that holds
// it; entries outside 20..EF show nowhere. Worked out here by searching the
// map cell by cell, independently of how the program builds the grid.
TEST(PrinterGrid, ShowsTheLowestHolderOfEachCode) {
  SampleDriver d;
  d.printer_map[0x00] = 0x41;  // host 20 and host 41 both hold 41
  d.printer_map[0x7F] = 0x20;  // host 9F and host 20's own code 20
  d.printer_map[0x10] = 0x00;  // host 30: no code
  d.printer_map[0x11] = 0xF5;  // host 31: beyond the grid
  d.printer_map[0x12] = 0x1F;  // host 32: below it
  d.printer_map[0x60] = 0xEF;  // host 80: the last cell
  d.printer_map[0x61] = 0xEF;
  TempDir dir;
  ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), make_sample_driver(d)));

  std::string grid;
  for (int row = 2; row <= 14; ++row) {
    char label[8];
    std::snprintf(label, sizeof label, "%Xx", row);
    grid += label;
    for (int column = 0; column < 16; ++column) {
      int code = row * 16 + column, host = -1;
      for (int i = 0; i < 128 && host < 0; ++i)
        if (d.printer_map[i] == code) host = i + 0x20;
      char cell[8];
      if (host >= 0) std::snprintf(cell, sizeof cell, "  %2X", host);
      grid += host >= 0 ? cell : "    ";
    }
    grid += '\n';
  }
  EXPECT_EQ(grid.rfind("2x  9F  21  22", 0), 0u);
  EXPECT_NE(grid.find("\n4x  40  20  42  43"), std::string::npos);
  EXPECT_NE(grid.find("\n3x              33  34"), std::string::npos);
  RunResult r = run({dir.path}, "AQ\nQ");
  EXPECT_EQ(r.status, 0);
  std::size_t at = r.out.find("    x0  x1");
  ASSERT_NE(at, std::string::npos);
  std::size_t start = r.out.find('\n', at) + 1;
  EXPECT_EQ(r.out.substr(start, grid.size()), grid);
}

}  // namespace
