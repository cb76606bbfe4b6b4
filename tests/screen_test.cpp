// kaltomod in a real terminal emulator (tmux, 100x40, UTF-8): what the user
// sees after stray keys, typed-ahead keys, slow escape sequences, Ctrl-D
// and Ctrl-Z in reply lines, and the driver's DOS text; and the terminal's
// settings after a pipeline that kaltomod dies in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"
#include "sample_driver.h"
#include "sample_edit.h"
#include "tmux.h"

namespace {

const std::string kMenuPrompt = "Enter selection:";
const std::string kItemPrompt = "Enter item number to change or \"Q\" to quit:";
const std::string kCodePrompt = "Enter \"Q\", \"?\" to view KALTO III font table, or the a printer code:";
const std::string kHostPrompt = "Enter KALTO III code:";
const std::string kNewCodePrompt = "Enter new hexadecimal code:";

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The current test's name, fit for a socket's.
std::string socket_name() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
  return name;
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_windows_build())
      GTEST_SKIP() << "the POSIX terminal layer; the Windows console has windows_console_keys";
    if (testing_dos_build())
      GTEST_SKIP() << "the POSIX terminal layer; DOS's console has dos_console_test";
    std::string why;
    if (!tmux_available(&why)) GTEST_SKIP() << why;
    ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), make_sample_driver(driver)));
  }

  // kaltomod in the pane; its exit status goes to a file, and the pane stays.
  void start_kaltomod(const std::vector<std::string>& env = {}) {
    std::string why;
    ASSERT_TRUE(tmux_start(tmux, socket_name(),
                           {"sh", "-c", "\"$0\" \"$1\"; echo $? > \"$2\"; exec sleep 600",
                            kaltomod_path(), dir.path, status_file()},
                           &why, env))
        << why;
    ASSERT_TRUE(tmux_wait_last_line(tmux, kMenuPrompt)) << screen();
  }

  std::string status_file() const { return dir.file("status"); }
  std::string screen() const { return joined(tmux_screen(tmux)); }
  std::string history() const { return joined(tmux_history(tmux)); }
  std::vector<std::uint8_t> file() const { return read_file(dir.file("KALTO3.COD")); }

  // Waits for kaltomod to end; its exit status, or -1.
  int exit_status() const {
    std::string text;
    tmux_wait([&] {
      text = read_text(status_file());
      return !text.empty() && text.back() == '\n';
    });
    return text.empty() ? -1 : std::atoi(text.c_str());
  }

  // Types keys and waits for the last line to start with text.
  void type(const std::vector<std::string>& keys, const std::string& text) {
    tmux_keys(tmux, keys);
    ASSERT_TRUE(tmux_wait_last_line(tmux, text)) << "after keys, never saw: " << text << "\n"
                                                 << screen();
  }

  // Types keys that end a reply line and waits until the line, as echoed,
  // is in the history and the next prompt stands alone on the last line:
  // the prompt may be the one the line was typed at, so it alone tells
  // nothing.
  void reply(const std::vector<std::string>& keys, const std::string& echoed,
             const std::string& prompt) {
    tmux_keys(tmux, keys);
    ASSERT_TRUE(tmux_wait([&] {
      return last_line(tmux_screen(tmux)) == prompt && history().find(echoed + "\n") != std::string::npos;
    })) << "after keys, never saw \"" << echoed << "\" and then: " << prompt << "\n" << history();
  }

  // Waits until the screen's row shows text and the cursor is at (x, y).
  void expect_row_and_cursor(int row, const std::string& text, int x, int y) {
    bool ok = tmux_wait(
        [&] {
          auto lines = tmux_screen(tmux);
          return row < static_cast<int>(lines.size()) && lines[row] == text &&
                 tmux_cursor(tmux) == std::make_pair(x, y);
        },
        10);
    auto cursor = tmux_cursor(tmux);
    EXPECT_TRUE(ok) << "row " << row << " should read \"" << text << "\", cursor (" << x << ", "
                    << y << "); cursor is (" << cursor.first << ", " << cursor.second
                    << ")\n" << screen();
  }

  SampleDriver driver;
  TempDir dir;
  Tmux tmux;
};

struct StrayKey {
  const char* name;
  std::vector<std::string> keys;  // tmux key names
  std::vector<std::string> shown;  // what each item prompt it takes shows
  bool literal = false;           // or text, typed as it is
  bool alone = false;             // pause after it, as a hand would
};

void PrintTo(const StrayKey& c, std::ostream* os) { *os << c.name; }

// Stray keys are typed with ESCDELAY at 200 ms: a lone ESC is then told
// from the start of a sequence once a pause well beyond that follows it.
const std::vector<std::string> kShortEscDelay = {"ESCDELAY=200"};

void send(const Tmux& tmux, const StrayKey& key) {
  if (key.literal) tmux_text(tmux, key.keys[0]);
  else tmux_keys(tmux, key.keys);
  if (key.alone) std::this_thread::sleep_for(std::chrono::milliseconds(1000));
}

// Alt with a key reaches kaltomod as ESC and that key: two keys, as typed.
const StrayKey kStrayKeys[] = {
    {"Tab", {"Tab"}, {"?"}},
    {"CtrlH", {"C-h"}, {"?"}},
    {"CtrlG", {"C-g"}, {"?"}},
    {"Enter", {"Enter"}, {"?"}},
    {"CtrlJ", {"C-j"}, {"?"}},
    {"CtrlHThreeTimes", {"C-h", "C-h", "C-h"}, {"?", "?", "?"}},
    {"AccentedLetter", {"\xc3\xa9"}, {"\xc3\xa9"}, true},
    {"CjkCharacter", {"\xe4\xb8\xad"}, {"?"}, true},
    {"F1", {"F1"}, {}},
    {"Up", {"Up"}, {}},
    {"AltX", {"M-x"}, {"?", "x"}},
    {"Esc", {"Escape"}, {"?"}, false, true},
};

class MenuStrayKey : public ScreenTest, public ::testing::WithParamInterface<StrayKey> {};

// After the key the prompt line and the cursor are as before it: the Q
// typed next lands right after "Enter selection: ".
TEST_P(MenuStrayKey, LeavesThePromptAsItWas) {
  start_kaltomod(kShortEscDelay);
  if (HasFatalFailure()) return;
  auto before = tmux_screen(tmux);
  auto [x, y] = tmux_cursor(tmux);
  ASSERT_EQ(x, static_cast<int>(kMenuPrompt.size()) + 1) << screen();
  send(tmux, GetParam());
  tmux_keys(tmux, {"q"});
  EXPECT_EQ(exit_status(), 0) << screen();
  expect_row_and_cursor(y, kMenuPrompt + " Q", 0, y + 2);
  auto after = tmux_screen(tmux);
  ASSERT_GE(after.size(), static_cast<std::size_t>(y));
  EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + y),
            std::vector<std::string>(before.begin(), before.begin() + y));
}

INSTANTIATE_TEST_SUITE_P(Screen, MenuStrayKey, ::testing::ValuesIn(kStrayKeys),
                         [](const auto& info) { return std::string(info.param.name); });

class ItemStrayKey : public ScreenTest, public ::testing::WithParamInterface<StrayKey> {};

// Whether the cursor stands right after prompt, alone on the last line;
// lines and (x, y) are then the screen and the cursor.
bool at_fresh_prompt(const Tmux& tmux, const std::string& prompt, std::vector<std::string>& lines,
                     std::pair<int, int>& cursor) {
  lines = tmux_screen(tmux);
  cursor = tmux_cursor(tmux);
  return cursor.second < static_cast<int>(lines.size()) && lines[cursor.second] == prompt &&
         cursor.first == static_cast<int>(prompt.size()) + 1 && last_line(lines) == prompt;
}

// At the item prompt each key stays echoed: as one column, so the prompt
// that follows two lines below starts where it should and the digit after
// the keys is taken. A cursor or function key is no key and shows nothing.
// Each wait is for the whole screen the key should leave (the echoes and
// the next prompt, the cursor after it): the next key is typed only then,
// so an Esc is alone however late kaltomod runs.
TEST_P(ItemStrayKey, IsEchoedInOneColumn) {
  start_kaltomod(kShortEscDelay);
  if (HasFatalFailure()) return;
  type({"b"}, kItemPrompt);
  if (HasFatalFailure()) return;
  const std::vector<std::string>& shown = GetParam().shown;
  const int n = static_cast<int>(shown.size());
  std::vector<std::string> lines;
  std::pair<int, int> cursor;
  // Each key echoed on a prompt of its own, a blank line after it, above
  // the prompt on row last.
  auto echoed = [&](int last) {
    int first = last - 2 * n;  // the first echo's row
    if (first < 0) return false;
    for (int i = 0; i < n; ++i)
      if (lines[first + 2 * i] != kItemPrompt + " " + shown[i] || lines[first + 2 * i + 1] != "")
        return false;
    return true;
  };
  StrayKey key = GetParam();
  key.alone = false;  // the wait below is the pause
  send(tmux, key);
  ASSERT_TRUE(tmux_wait([&] {
    return at_fresh_prompt(tmux, kItemPrompt, lines, cursor) && echoed(cursor.second);
  })) << screen();
  tmux_keys(tmux, {"5"});
  ASSERT_TRUE(tmux_wait([&] { return at_fresh_prompt(tmux, kNewCodePrompt, lines, cursor); }))
      << screen();
  // (The screen may have scrolled: rows count from the last prompt.)
  int five = cursor.second - 1;
  EXPECT_EQ(lines[five], kItemPrompt + " 5") << screen();
  EXPECT_TRUE(echoed(five)) << screen();
  int first = five - 2 * n;
  ASSERT_GE(first, 2) << screen();
  EXPECT_NE(lines[first - 2].rfind(kItemPrompt, 0), 0u) << "a prompt too many\n" << screen();
}

INSTANTIATE_TEST_SUITE_P(Screen, ItemStrayKey, ::testing::ValuesIn(kStrayKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// "a5" typed together: the 5 is the start of the reply line, and Backspace
// takes it back.
TEST_F(ScreenTest, KeysTypedAheadCanBeErased) {
  start_kaltomod();
  if (HasFatalFailure()) return;
  tmux_text(tmux, "a5");
  tmux_keys(tmux, {"BSpace"});
  tmux_text(tmux, "41 9A");
  reply({"Enter"}, kCodePrompt + " 41 9A", kCodePrompt);
  if (HasFatalFailure()) return;
  type({"Q", "Enter"}, kMenuPrompt);
  tmux_keys(tmux, {"w"});
  EXPECT_EQ(exit_status(), 0) << screen();
  SampleDriver edited;
  edited.printer_map[0x41 - 0x20] = 0;
  edited.printer_map[0x9A - 0x20] = 0x41;
  EXPECT_EQ(file(), make_sample_driver(edited));
}

// A key of several bytes that leaves the font reference screen is taken
// whole: nothing of it is left for the reply that follows.
TEST_F(ScreenTest, ACharacterKeyLeavesNothingBehind) {
  start_kaltomod();
  if (HasFatalFailure()) return;
  type({"a"}, kCodePrompt);
  type({"?", "Enter"}, "Press any key to continue.");
  tmux_text(tmux, "\xc3\xa9");
  ASSERT_TRUE(tmux_wait_last_line(tmux, kCodePrompt)) << screen();
  tmux_text(tmux, "5C 9B");
  type({"Enter"}, kCodePrompt);
  type({"Q", "Enter"}, kMenuPrompt);
  tmux_keys(tmux, {"w"});
  EXPECT_EQ(exit_status(), 0) << screen();
  EXPECT_EQ(file(), sample_driver_edited());
}

struct SlowKey {
  const char* name;
  std::string rest;  // what follows the ESC, 120 ms later
};

void PrintTo(const SlowKey& c, std::ostream* os) { *os << c.name; }

class SlowSequence : public ScreenTest, public ::testing::WithParamInterface<SlowKey> {};

// F2 (ESC O Q) and Down (ESC [ B) split as over a slow link are still one
// key each, which does nothing: not Q (quit), not B (the graphics editor).
TEST_P(SlowSequence, DoesNothingAtTheMenu) {
  start_kaltomod();
  if (HasFatalFailure()) return;
  auto [x, y] = tmux_cursor(tmux);
  tmux_keys(tmux, {"Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(120));  // the link's gap
  tmux_text(tmux, GetParam().rest);
  tmux_keys(tmux, {"w"});
  EXPECT_EQ(exit_status(), 0) << screen();
  expect_row_and_cursor(y, kMenuPrompt + " W", x + 1, y);
}

INSTANTIATE_TEST_SUITE_P(Screen, SlowSequence,
                         ::testing::Values(SlowKey{"F2", "OQ"}, SlowKey{"Down", "[B"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Escape and then, well within the wait for a sequence, a key that begins
// none: the Escape is a key of its own and the key counts as typed. In a
// reply line, so that "CD" is saved as CD and not as 0D.
TEST_F(ScreenTest, AKeyTypedAfterEscapeInAReplyLineIsTyped) {
  start_kaltomod();
  if (HasFatalFailure()) return;
  type({"b"}, kItemPrompt);
  type({"4"}, kNewCodePrompt);
  if (HasFatalFailure()) return;
  tmux_keys(tmux, {"Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tmux_text(tmux, "CD");
  type({"Enter"}, kItemPrompt);
  EXPECT_NE(history().find(kNewCodePrompt + " CD\n"), std::string::npos) << history();
  type({"q"}, kMenuPrompt);
  tmux_keys(tmux, {"w"});
  EXPECT_EQ(exit_status(), 0) << screen();
  SampleDriver edited;
  edited.graphics[4] = 0xCD;
  EXPECT_EQ(file(), make_sample_driver(edited));
}

// The same at the menu: the B after the Escape opens the graphics editor.
TEST_F(ScreenTest, AKeyTypedAfterEscapeAtTheMenuIsTaken) {
  start_kaltomod();
  if (HasFatalFailure()) return;
  tmux_keys(tmux, {"Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  type({"b"}, kItemPrompt);
  type({"q"}, kMenuPrompt);
  tmux_keys(tmux, {"q"});
  EXPECT_EQ(exit_status(), 0) << screen();
}

// Cursor and function keys in a reply line change nothing in it.
TEST_F(ScreenTest, ArrowsInAReplyLineDoNothing) {
  start_kaltomod();
  if (HasFatalFailure()) return;
  type({"a"}, kCodePrompt);
  if (HasFatalFailure()) return;
  tmux_text(tmux, "5C");
  tmux_keys(tmux, {"Left", "Up", "Right", "Down", "F1", "Home"});
  tmux_text(tmux, " 9B");
  reply({"Enter"}, kCodePrompt + " 5C 9B", kCodePrompt);
  if (HasFatalFailure()) return;
  type({"Q", "Enter"}, kMenuPrompt);
  tmux_keys(tmux, {"w"});
  EXPECT_EQ(exit_status(), 0) << screen();
  EXPECT_EQ(file(), sample_driver_edited());
}

struct CtrlDCase {
  const char* name;
  std::vector<std::pair<std::vector<std::string>, std::string>> steps;  // keys, then the prompt
  std::string up_to;  // the prompt that Ctrl-D goes back to
  std::vector<std::uint8_t> saved;
};

void PrintTo(const CtrlDCase& c, std::ostream* os) { *os << c.name; }

class CtrlDAtPrompt : public ScreenTest, public ::testing::WithParamInterface<CtrlDCase> {};

// Ctrl-D on an empty reply line goes up one level, never two: from an
// editor's second prompt back to its first, from the first out of the
// editor. The menu then still saves with W the edits made before.
TEST_P(CtrlDAtPrompt, GoesUpOneLevelAndTheMenuStillSaves) {
  start_kaltomod();
  for (const auto& [keys, prompt] : GetParam().steps) {
    if (HasFatalFailure()) return;
    type(keys, prompt);
  }
  if (HasFatalFailure()) return;
  type({"C-d"}, GetParam().up_to);
  if (HasFatalFailure()) return;
  if (GetParam().up_to != kMenuPrompt) {
    type({"C-d"}, kMenuPrompt);
    if (HasFatalFailure()) return;
  }
  tmux_keys(tmux, {"w"});
  EXPECT_EQ(exit_status(), 0) << screen();
  EXPECT_EQ(file(), GetParam().saved);
}

std::vector<std::uint8_t> graphics_item_5_is_41() {
  SampleDriver edited;
  edited.graphics[5] = 0x41;
  return make_sample_driver(edited);
}

INSTANTIATE_TEST_SUITE_P(
    Screen, CtrlDAtPrompt,
    ::testing::Values(
        CtrlDCase{"PrinterCode",
                  {{{"a"}, kCodePrompt}, {{"5C 9B", "Enter"}, kCodePrompt}},
                  kMenuPrompt,
                  sample_driver_edited()},
        CtrlDCase{"HostCode",
                  {{{"a"}, kCodePrompt}, {{"5C 9B", "Enter"}, kCodePrompt},
                   {{"41", "Enter"}, kHostPrompt}},
                  kCodePrompt,
                  sample_driver_edited()},
        CtrlDCase{"ItemNumber",
                  {{{"b"}, kItemPrompt}, {{"5"}, kNewCodePrompt}, {{"41", "Enter"}, kItemPrompt}},
                  kMenuPrompt,
                  graphics_item_5_is_41()},
        CtrlDCase{"GraphicsCode",
                  {{{"b"}, kItemPrompt}, {{"5"}, kNewCodePrompt}, {{"41", "Enter"}, kItemPrompt},
                   {{"3"}, kNewCodePrompt}},
                  kItemPrompt,
                  graphics_item_5_is_41()}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl-Z in the middle of a reply line, then fg in the shell: the prompt
// and the line typed so far are shown again, the line goes on, and the
// terminal's settings are as before the run.
TEST_F(ScreenTest, CtrlZAndFgInAReplyLine) {
  std::string why;
  ASSERT_TRUE(tmux_start(tmux, socket_name(), {"bash", "--norc", "--noprofile", "-i"}, &why))
      << why;
  tmux_text(tmux, "PS1='$ '; cd '" + dir.path + "'; stty -a > before");
  type({"Enter"}, "$");
  tmux_text(tmux, "'" + kaltomod_path() + "' .");
  type({"Enter"}, kMenuPrompt);
  type({"a"}, kCodePrompt);
  // Ctrl-Z makes the terminal drop what is typed and not yet read: it is
  // typed once kaltomod has taken (and echoed) the line so far.
  tmux_text(tmux, "5C");
  ASSERT_TRUE(tmux_wait_last_line(tmux, kCodePrompt + " 5C")) << screen();
  type({"C-z"}, "$");
  EXPECT_NE(screen().find("Stopped"), std::string::npos) << screen();
  tmux_text(tmux, "fg");
  type({"Enter"}, kCodePrompt + " 5C");
  if (HasFatalFailure()) return;
  auto [x, y] = tmux_cursor(tmux);
  EXPECT_EQ(x, static_cast<int>(kCodePrompt.size() + 3)) << screen();
  tmux_text(tmux, " 9B");
  reply({"Enter"}, kCodePrompt + " 5C 9B", kCodePrompt);
  type({"Q", "Enter"}, kMenuPrompt);
  // The shell's line only once kaltomod is gone, which would read it as
  // keys: the shell's prompt follows the W on its line.
  tmux_keys(tmux, {"w"});
  ASSERT_TRUE(tmux_wait([&] { return last_line(tmux_screen(tmux)) == kMenuPrompt + " W$"; }))
      << screen();
  tmux_text(tmux, "stty -a > after; echo done > status");
  tmux_keys(tmux, {"Enter"});
  EXPECT_EQ(exit_status(), 0) << screen();
  EXPECT_EQ(file(), sample_driver_edited());
  EXPECT_EQ(read_text(dir.file("after")), read_text(dir.file("before")));
  EXPECT_NE(read_text(dir.file("before")).find(" icanon"), std::string::npos);
}

// The driver's text is DOS text: its letters and line drawing show as the
// code page 437 characters on a UTF-8 terminal.
TEST_F(ScreenTest, DriverTextShowsAsCodePage437) {
  driver.text = "\xc9\xcd\xcd\xbb K\x84se, Gr\x81\xe1" "e \x9b\xb0";
  ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), make_sample_driver(driver)));
  start_kaltomod();
  if (HasFatalFailure()) return;
  EXPECT_NE(history().find("\n\xe2\x95\x94\xe2\x95\x90\xe2\x95\x90\xe2\x95\x97 K\xc3\xa4se, "
                           "Gr\xc3\xbc\xc3\x9f" "e \xc2\xa2\xe2\x96\x91\n"),
            std::string::npos)
      << history();
  tmux_keys(tmux, {"q"});
  EXPECT_EQ(exit_status(), 0);
}

bool canonical(const std::string& tty) {
  int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY);
  termios t{};
  bool ok = fd >= 0 && tcgetattr(fd, &t) == 0;
  if (fd >= 0) close(fd);
  return !ok || (t.c_lflag & ICANON) != 0;
}

// kaltomod DIR | a reader in dash: once kaltomod waits for a key, the reader
// closes its end (told by a file it makes), the echo of the next key meets a
// closed pipe, and kaltomod dies of SIGPIPE with the terminal put back as it
// was. The reader holds its end open until the test says so ("go"): a reader
// that ends by itself may end while kaltomod is still writing its screens,
// and kaltomod then dies before it ever takes a key.
TEST_F(ScreenTest, DyingInAPipelineRestoresTheTerminal) {
  std::string why;
  std::string script = "cd \"$1\" && stty -a > before; "
                       "\"$0\" . | { head -c 10 > /dev/null; while [ ! -e go ]; do sleep 0.05; done; "
                       "exec <&-; : > head-gone; }; "
                       "stty -a > after; echo 0 > \"$2\"; exec sleep 600";
  ASSERT_TRUE(tmux_start(tmux, socket_name(),
                         {"dash", "-c", script, kaltomod_path(), dir.path, status_file()}, &why))
      << why;
  std::string tty = tmux_pane_tty(tmux);
  ASSERT_TRUE(tmux_wait([&] { return !canonical(tty); })) << "kaltomod never took the keys";
  ASSERT_TRUE(write_file(dir.file("go"), {}));
  ASSERT_TRUE(tmux_wait([&] { return std::filesystem::exists(dir.file("head-gone")); }))
      << "head never ended";
  tmux_keys(tmux, {"x"});
  EXPECT_EQ(exit_status(), 0) << screen();
  EXPECT_NE(read_text(dir.file("before")).find(" icanon"), std::string::npos);
  EXPECT_EQ(read_text(dir.file("after")), read_text(dir.file("before")));
}

}  // namespace
