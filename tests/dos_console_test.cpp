// The DOS build on DOS's own console, under DOSBox: keystrokes put in the
// BIOS keyboard buffer (tests/dos/launch.cpp) as if typed, standard input
// left on the console. Keys through function 08h, reply lines through DOS's
// line editing (0Ah), cursor and function keys, Ctrl-Z and Ctrl-C.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "editor_screens.h"
#include "run_program.h"
#include "sample_driver.h"
#include "sample_edit.h"
#include "screens.h"

namespace {

// A keystroke as the BIOS keeps it: character code, scan code.
using Key = std::pair<std::uint8_t, std::uint8_t>;

std::vector<Key> typed(const std::string& text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back({static_cast<std::uint8_t>(c), 0x39});
  return keys;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<Key> kUp = {{0x00, 0x48}};
const std::vector<Key> kF1 = {{0x00, 0x3B}};
const std::vector<Key> kGrayUp = {{0xE0, 0x48}};
const std::vector<Key> kBackspace = {{0x08, 0x0E}};
const std::vector<Key> kEnter = {{0x0D, 0x1C}};
const std::vector<Key> kCtrlZ = {{0x1A, 0x2C}};
const std::vector<Key> kCtrlC = {{0x03, 0x2E}};

struct ConsoleCase {
  const char* what;
  std::vector<Key> keys;  // at most 15: the BIOS buffer's room
  std::string ending;     // the last thing printed
  int status;
  bool edited;            // the sample edit saved, else the file as it was
};

TEST(DosConsole, KeysAndRepliesComeFromDosConsole) {
  if (!testing_dos_build()) GTEST_SKIP() << "DOS's console, in the DOS build under DOSBox";
  const SampleDriver driver;
  const std::string menu = after_editor() + main_menu_screen();
  // DOSBox hands Ctrl-C over to the program, which ends the run with status
  // 1: at once at the menu and the item prompt, but in a reply line only at
  // Enter, since DOSBox's line editing takes Ctrl-C into the line and echoes
  // it, and the keys after it too. DOSBox-X's DOS breaks the run off itself,
  // at once everywhere: it shows "^C" and a line end, and the status is the
  // one DOS gives, 0.
  const bool dos_breaks = testing_dosbox_x();
  const std::string broken = dos_breaks ? "^C\n" : "";
  const int break_status = dos_breaks ? 0 : 1;
  const ConsoleCase cases[] = {
      {"cursor and function keys mean nothing", typed("B") + kUp + kF1 + kGrayUp + typed("Qq"),
       graphics_screen(driver.graphics) + item_prompt() + "Q" + menu + "Q\n\n", 0, false},
      {"a reply line edited with backspace",
       typed("A5D") + kBackspace + typed("C 9B") + kEnter + typed("Q") + kEnter + typed("W"),
       menu + "W", 0, true},
      {"Ctrl-Z ends the reply lines, the keys go on", typed("A5C") + kCtrlZ + kEnter + typed("Q"),
       menu + "Q\n\n", 0, false},
      {"Ctrl-C at the menu ends the run unsaved",
       typed("A5C 9B") + kEnter + typed("Q") + kEnter + kCtrlC + typed("W"), menu + broken,
       break_status, false},
      {"Ctrl-C at the item prompt ends the run unsaved", typed("B") + kCtrlC + typed("Q"),
       graphics_screen(driver.graphics) + item_prompt() + broken, break_status, false},
      {"Ctrl-C in a reply line ends the run unsaved, under DOSBox at Enter",
       typed("A5") + kCtrlC + typed("C 9B") + kEnter + typed("Q") + kEnter + typed("W"),
       printer_code_prompt() + (dos_breaks ? "5^C\n" : "5\x03" "C 9B\n"), break_status, false},
  };
  for (const ConsoleCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::vector<std::uint8_t> original = make_sample_driver(driver);
    ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), original));
    std::vector<std::uint8_t> keys;
    for (const Key& k : c.keys) keys.insert(keys.end(), {k.first, k.second});
    ASSERT_LE(c.keys.size(), 15u);
    ASSERT_TRUE(write_file(dir.file("keys"), keys));
    RunOptions options;
    options.cwd = dir.path;
    options.wrapper = {"env", "KALTOMOD_DOS_KEYS=" + dir.file("keys")};
    RunResult r = run_kaltomod(options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(dir.file("KALTO3.COD")), c.edited ? sample_driver_edited() : original);
    const std::string start = banner() + heading("KALTO3.COD", driver.text) + main_menu_screen();
    EXPECT_EQ(r.out.substr(0, start.size()), start);
    ASSERT_GE(r.out.size(), c.ending.size());
    EXPECT_EQ(r.out.substr(r.out.size() - c.ending.size()), c.ending);
  }
}

// The start-up's own check: DOS 3.3 brought the commit the save relies on.
TEST(DosVersion, BeforeThreePointThreeTheRunEndsAtOnce) {
  if (!testing_dos_build()) GTEST_SKIP() << "DOS versions, in the DOS build under DOSBox";
  TempDir dir;
  const SampleDriver driver;
  ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), make_sample_driver(driver)));
  const std::pair<const char*, bool> versions[] = {{"2 11", false}, {"3 20", false},
                                                   {"3 30", true}, {"6 22", true}};
  for (const auto& [version, runs] : versions) {
    SCOPED_TRACE(version);
    RunOptions options;
    options.cwd = dir.path;
    options.input = "Q";
    options.wrapper = {"env", std::string("KALTOMOD_DOS_VERSION=") + version};
    RunResult r = run_kaltomod(options);
    EXPECT_EQ(r.out, runs ? banner() + heading("KALTO3.COD", driver.text) + main_menu_screen() + "Q\n\n"
                          : "kaltomod needs DOS 3.3 or later.\n");
    EXPECT_EQ(r.status, runs ? 0 : 1);
  }
}

// The start-up's first check, before any 386 instruction: on an 8086 or a
// 286 (DOSBox-X emulates them) the program says so and changes nothing.
// LAUNCH.COM needs a 386 itself: DOS's own shell starts it there.
TEST(DosProcessor, OnAn8086OrA286TheRunEndsAtOnce) {
  if (!testing_dosbox_x()) GTEST_SKIP() << "older processors, which DOSBox-X emulates";
  TempDir dir;
  const std::vector<std::uint8_t> original = make_sample_driver(SampleDriver{});
  ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), original));
  const std::pair<const char*, bool> processors[] = {{"8086", false}, {"286", false}, {"386", true}};
  for (const auto& [cpu, runs] : processors) {
    SCOPED_TRACE(cpu);
    RunOptions options;
    options.args = {"--apply", "cp437", dir.path};
    options.wrapper = {"env", "KALTOMOD_DOS_SHELL=1", std::string("KALTOMOD_DOSX_CPU=") + cpu};
    RunResult r = run_kaltomod(options);
    if (runs) {
      // The same command changes the file where there is a 386.
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_NE(read_file(dir.file("KALTO3.COD")), original);
      ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), original));
    } else {
      EXPECT_EQ(r.out, "kaltomod needs a 386 or later.\n");
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(read_file(dir.file("KALTO3.COD")), original);
    }
  }
}

// The memory check, before anything else is set up: the code and a whole
// 64 KiB data segment, which a machine of 96 KiB has not got to give; one
// of 128 KiB has.
TEST(DosMemory, WithTooLittleTheRunSaysHowMuchItNeeds) {
  if (!testing_dosbox_x()) GTEST_SKIP() << "a machine of little memory, which DOSBox-X emulates";
  TempDir dir;
  const std::vector<std::uint8_t> original = make_sample_driver(SampleDriver{});
  ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), original));
  for (const char* kib : {"96", "128"}) {
    SCOPED_TRACE(kib);
    RunOptions options;
    options.args = {"--apply", "cp437", dir.path};
    options.wrapper = {"env", "KALTOMOD_DOS_SHELL=1", std::string("KALTOMOD_DOSX_MEMORY_KB=") + kib};
    RunResult r = run_kaltomod(options);
    if (std::string(kib) == "128") {
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_NE(read_file(dir.file("KALTO3.COD")), original);
      continue;
    }
    unsigned needs = 0;
    char rest[64] = "";
    ASSERT_EQ(std::sscanf(r.out.c_str(), "kaltomod needs %u KiB of free memor%63[^\n]", &needs, rest), 2) << r.out;
    EXPECT_EQ(r.out, "kaltomod needs " + std::to_string(needs) + " KiB of free memory.\n");
    // Its code, at least one byte of it, and its data segment.
    EXPECT_GT(needs, 64u);
    EXPECT_LT(needs, 128u);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(dir.file("KALTO3.COD")), original);
  }
}

// A driver file too large for the memory left, the program started from
// DOS's shell with the rest of memory taken by LOADFIX (about 150 KiB and
// 190 KiB free: too little for the image, then for the copy of the file as
// read): the banner, then on standard error what it needs, in KiB, and
// DOS's own words for the failed allocation. The need is the program's own
// (what the start-up names, with too little for it alone) and two blocks of
// the file's length, each headed by DOS's paragraph; with more memory the
// driver loads.
TEST(DosMemory, ADriverTooLargeForTheMemoryLeftSaysWhatItNeeds) {
  if (!testing_dos_build()) GTEST_SKIP() << "DOS's memory, under DOSBox and DOSBox-X";
  TempDir dir;
  SampleDriver largest;
  largest.size = 0xFFFF;
  largest.graphics_offset = 0xFFF0;
  const std::vector<std::uint8_t> original = make_sample_driver(largest);
  ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), original));
  auto run_with = [&](const std::vector<std::string>& environment) {
    RunOptions options;
    options.args = {dir.path};
    options.input = "Q";
    options.wrapper = {"env", "KALTOMOD_DOS_SHELL=1"};
    options.wrapper.insert(options.wrapper.end(), environment.begin(), environment.end());
    return run_kaltomod(options);
  };
  // Too little for the program alone: the start-up says how much it needs.
  RunResult alone = run_with({testing_dosbox_x() ? "KALTOMOD_DOSX_MEMORY_KB=96" : "KALTOMOD_DOS_LOADFIX=560"});
  unsigned program = 0;
  ASSERT_EQ(std::sscanf(alone.out.c_str(), "kaltomod needs %u KiB", &program), 1) << alone.out;
  for (const char* taken : {"480", "440"}) {
    SCOPED_TRACE(taken);
    RunResult r = run_with({std::string("KALTOMOD_DOS_LOADFIX=") + taken});
    unsigned needs = 0;
    ASSERT_EQ(std::sscanf(r.err.c_str(), "kaltomod needs %u KiB", &needs), 1) << r.err;
    EXPECT_EQ(r.err, "kaltomod needs " + std::to_string(needs) +
                         " KiB of free memory for this KALTO3.COD\nInsufficient memory: Insufficient memory\n");
    // 2 * (4097 + 1) paragraphs are 128 KiB and 64 bytes.
    EXPECT_GE(needs, program + 128);
    EXPECT_LE(needs, program + 129);
    EXPECT_EQ(r.out, banner());
    EXPECT_EQ(r.status, 1);
  }
  if (testing_dosbox_x()) return;  // its DOS leaves less free than DOSBox's: 400 KiB taken is too many
  RunResult loaded = run_with({"KALTOMOD_DOS_LOADFIX=400"});
  EXPECT_EQ(loaded.err, "");
  EXPECT_EQ(loaded.status, 0);
  EXPECT_TRUE(loaded.out.ends_with(main_menu_screen() + "Q\n\n")) << loaded.out;
  EXPECT_EQ(read_file(dir.file("KALTO3.COD")), original);
}

// What DOS's screen shows (its text screen after the run, as LAUNCH.COM
// saves it): the code page's letters 80-FF as they are, in the driver's
// text and in a name from the command line alike; control bytes, which
// DOS's console (with its ANSI driver) would act on, in caret form.
TEST(DosScreen, HighBytesAreTheCodePagesLetters) {
  if (!testing_dos_build()) GTEST_SKIP() << "DOS's screen, in the DOS build under DOSBox";
  if (testing_dosbox_x())
    GTEST_SKIP() << "under the headless DOSBox-X, LAUNCH.COM saves no text screen to compare";
  TempDir dir;
  SampleDriver driver;
  driver.text = "K\x84se M\x9aller \x1b[2J";
  ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), make_sample_driver(driver)));
  std::vector<std::uint8_t> keys;
  for (const Key& k : typed("Q")) keys.insert(keys.end(), {k.first, k.second});
  ASSERT_TRUE(write_file(dir.file("keys"), keys));
  struct ScreenCase {
    std::vector<std::string> args;
    bool keys;
    std::string line;  // one of the screen's lines
    int status;
  };
  const ScreenCase cases[] = {
      {{}, true, "K\x84se M\x9aller ^[[2J", 0},
      {{"--show", "--printer", "M\x9aLLER"}, false,
       "kaltomod: unknown printer set 'M\x9aLLER' (kaltomod --presets lists them)", 2},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.line);
    RunOptions options;
    options.cwd = dir.path;
    options.args = c.args;
    options.wrapper = {"env", "KALTOMOD_DOS_SCREEN=1"};
    if (c.keys) options.wrapper.push_back("KALTOMOD_DOS_KEYS=" + dir.file("keys"));
    RunResult r = run_kaltomod(options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(("\n" + r.out).find("\n" + c.line + "\n"), std::string::npos) << r.out;
  }
}

}  // namespace
