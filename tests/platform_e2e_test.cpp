// What the platform layer gives every screen, end to end, for either build
// (KALTOMOD_BINARY may name the Windows one under Wine): exact output bytes,
// scripted input from a pipe or a file read a line at a time, and a driver
// file that is found under its shown path, never created and written back
// byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"
#include "sample_driver.h"
#include "screens.h"

namespace {

namespace fs = std::filesystem;

// A driver whose opaque bytes hold every byte value, CR LF and Ctrl-Z among
// them, where a text-mode file would change or cut them.
std::vector<std::uint8_t> every_byte_driver() {
  SampleDriver driver;
  driver.size = 0x300;
  std::vector<std::uint8_t> bytes = make_sample_driver(driver);
  for (std::size_t i = 0x180; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  const std::uint8_t awkward[] = {'\r', '\n', 0x1A, '\n', 0x00, '\r'};
  std::copy(std::begin(awkward), std::end(awkward), bytes.begin() + 0x190);
  return bytes;
}

RunOptions run_in(const TempDir& dir, std::string input, std::vector<std::string> args = {}) {
  RunOptions options;
  options.cwd = dir.path;
  options.input = std::move(input);
  options.args = std::move(args);
  return options;
}

TEST(PlatformEndToEnd, ScreensReachStandardOutputByteForByte) {
  TempDir dir;
  SampleDriver driver;
  driver.text = "Line one\nLine two\r\nTab\there";
  ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), make_sample_driver(driver)));
  RunResult r = run_kaltomod(run_in(dir, "Q"));
  EXPECT_EQ(r.out, banner() + heading("KALTO3.COD", driver.text) + main_menu_screen() + "Q\n\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

struct InputCase {
  const char* name;
  bool from_file;  // standard input a regular file, else a pipe
  const char* line_end;
};

// Two reply lines with keys around them: a line read that takes more than
// its line loses the keys after it.
TEST(PlatformEndToEnd, ScriptedInputIsReadALineAtATime) {
  const InputCase cases[] = {
      {"pipe, LF", false, "\n"},
      {"pipe, CR LF", false, "\r\n"},
      {"file, LF", true, "\n"},
      {"file, CR LF", true, "\r\n"},
  };
  const std::vector<std::uint8_t> original = every_byte_driver();
  std::vector<std::uint8_t> expected = original;
  expected[SampleDriver{}.graphics_offset + 5] = 0x41;
  expected[SampleDriver{}.graphics_offset + 3] = 0x42;

  std::string reference;
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), original));
    std::string script = std::string("b5") + "41" + c.line_end + "3" + "42" + c.line_end + "qw";
    RunOptions options = run_in(dir, script);
    if (c.from_file) {
      std::string input = dir.file("input");
      ASSERT_TRUE(write_file(input, std::vector<std::uint8_t>(script.begin(), script.end())));
      options.wrapper = {"/bin/sh", "-c", "exec \"$0\" \"$@\" < '" + input + "'"};
      options.input.clear();
    }
    RunResult r = run_kaltomod(options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(dir.file("KALTO3.COD")), expected);
    const std::string end = after_editor() + main_menu_screen() + "W";
    ASSERT_GE(r.out.size(), end.size());
    EXPECT_EQ(r.out.substr(r.out.size() - end.size()), end);
    if (reference.empty()) reference = r.out;
    EXPECT_EQ(r.out, reference);
  }
}

TEST(PlatformEndToEnd, AMissingDriverFileIsReportedAndNotCreated) {
  const std::vector<std::string> arguments[] = {{}, {"sub"}, {"sub\\"}};
  for (const auto& args : arguments) {
    SCOPED_TRACE(args.empty() ? "no argument" : args[0]);
    TempDir dir;
    RunResult r = run_kaltomod(run_in(dir, "Q", args));
    EXPECT_EQ(r.out, banner() + not_found_text());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(fs::is_empty(dir.path));
  }
}

// The shown path is upper-cased; each build still finds the file it names.
TEST(PlatformEndToEnd, TheFileIsFoundUnderItsShownPath) {
  const char* names[] = {"KALTO3.COD", "kalto3.cod"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    TempDir dir;
    fs::create_directory(dir.file("drivers"));
    SampleDriver driver;
    ASSERT_TRUE(write_file(dir.path + "/drivers/" + name, make_sample_driver(driver)));
    RunResult r = run_kaltomod(run_in(dir, "q", {"drivers"}));
    EXPECT_EQ(r.out, banner() + heading("DRIVERS\\KALTO3.COD", driver.text) + main_menu_screen() +
                         "Q\n\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
  }
}

// What loads also saves: a driver whose full path is longer than Windows'
// MAX_PATH (260) is written by W and by --apply, as it is read.
TEST(PlatformEndToEnd, ADriverOnALongPathIsSavedAsItIsRead) {
  if (testing_dos_build()) GTEST_SKIP() << "a DOS path has room for 73 characters";
  TempDir dir;
  std::string deep = dir.path;
  for (int i = 0; deep.size() <= 300; ++i) deep += "/directory-" + std::to_string(i);
  fs::create_directories(deep);
  const std::vector<std::uint8_t> original = make_sample_driver(SampleDriver{});
  std::vector<std::uint8_t> expected = original;
  expected[SampleDriver{}.graphics_offset + 5] = 0x41;
  std::string shown = deep;
  for (char& c : shown)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  shown += "\\KALTO3.COD";

  ASSERT_TRUE(write_file(deep + "/KALTO3.COD", original));
  RunResult session = run_kaltomod(run_in(dir, "b541\nqw", {deep}));
  EXPECT_EQ(session.err, "");
  EXPECT_EQ(session.status, 0);
  EXPECT_EQ(read_file(deep + "/KALTO3.COD"), expected);

  ASSERT_TRUE(write_file(deep + "/KALTO3.COD", original));
  RunResult apply = run_kaltomod(run_in(dir, "graphics 5 41\n", {"--apply", "-", deep}));
  EXPECT_EQ(apply.err, "");
  EXPECT_EQ(apply.status, 0);
  EXPECT_TRUE(apply.out.ends_with("Saved " + shown + ".\n")) << apply.out;
  EXPECT_EQ(read_file(deep + "/KALTO3.COD"), expected);
}

// A drive letter names a drive, as under DOS: Wine's drive Z: and the DOS
// tests' drive C: are the root of the host's file system, and the letter
// alone the current directory on it.
TEST(PlatformEndToEnd, ADriveLetterNamesTheDrive) {
  if (!testing_windows_build() && !testing_dos_build())
    GTEST_SKIP() << "only Windows and DOS have drives; the POSIX build reads \"a:\" as a "
                    "directory (StartUp.FindsTheFileAmongPosixOnlyNames)";
  const std::string drive = testing_dos_build() ? "c:" : "z:";
  const std::string shown = testing_dos_build() ? "C:" : "Z:";
  TempDir dir;
  SampleDriver driver;
  ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), make_sample_driver(driver)));
  std::string upper_dir = dir.path;
  for (char& c : upper_dir)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  const std::pair<std::string, std::string> cases[] = {
      {drive, shown + "KALTO3.COD"},
      {drive + dir.path, shown + upper_dir + "\\KALTO3.COD"},
  };
  for (const auto& [arg, shown] : cases) {
    SCOPED_TRACE(arg);
    RunResult r = run_kaltomod(run_in(dir, "q", {arg}));
    EXPECT_EQ(r.out, banner() + heading(shown, driver.text) + main_menu_screen() + "Q\n\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
