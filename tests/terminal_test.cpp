// kaltomod on a real pseudo-terminal: what a user at a terminal sees and
// what the terminal is left as. Waits are for expected output or states,
// each with a deadline; nothing depends on how long a step takes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor_screens.h"
#include "pty.h"
#include "run_program.h"
#include "sample_driver.h"
#include "sample_edit.h"
#include "screens.h"

namespace {

const std::string kMenuPrompt = "Enter selection: ";
const std::string kCodePrompt = "or the a printer code: ";

// What the terminal shows for text written with output processing on.
std::string on_screen(const std::string& text) {
  std::string shown;
  for (char c : text) {
    if (c == '\n') shown += '\r';
    shown += c;
  }
  return shown;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

using Steps = std::vector<std::pair<std::string, std::string>>;

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_dos_build())
      GTEST_SKIP() << "termios modes, signals and job control of the POSIX terminal layer; the "
                      "DOS build takes keys and lines from DOS's own console, which DOSBox "
                      "runs in a window of its own";
    if (testing_windows_build())
      GTEST_SKIP() << "termios modes, signals and job control of the POSIX terminal layer; the "
                      "Windows console is tested under Wine through tmux (windows_console_keys)";
    ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), original));
    std::string why;
    ASSERT_TRUE(pty_start(run, {dir.path}, "", start_settings, &why, env)) << why;
    ASSERT_TRUE(pty_expect(run, kMenuPrompt)) << run.output;
    menu_at = run.matched;
  }

  std::vector<std::uint8_t> file() const { return read_file(dir.file("KALTO3.COD")); }

  // Everything after the first menu's prompt.
  std::string after_menu() const { return run.output.substr(menu_at); }

  // Makes the sample edit and stops at the printer-code prompt, with a
  // reply line awaited (the prompt is printed just before the wait).
  void edit_and_await_line() {
    pty_send(run, "A");
    ASSERT_TRUE(pty_expect(run, kCodePrompt)) << run.output;
    pty_send(run, "5C 9B\n");
    ASSERT_TRUE(pty_expect(run, kCodePrompt)) << run.output;
  }

  // The same, then back at the menu with a key awaited.
  void edit_and_await_key() {
    edit_and_await_line();
    pty_send(run, "Q\n");
    ASSERT_TRUE(pty_expect(run, kMenuPrompt)) << run.output;
  }

  // Types each step's bytes and waits for its output ("" for none).
  void type(const Steps& steps) {
    for (const auto& [typed, expected] : steps) {
      pty_send(run, typed);
      if (!expected.empty()) {
        ASSERT_TRUE(pty_expect(run, expected)) << after_menu();
      }
    }
  }

  void expect_settings_restored() const {
    termios now = pty_settings(run);
    EXPECT_TRUE(same_settings(now, run.initial))
        << "now:    " << describe_settings(now) << "\nbefore: " << describe_settings(run.initial);
  }

  termios start_settings = pty_default_settings();
  std::vector<std::string> env = {"LC_ALL=C"};
  TempDir dir;
  std::vector<std::uint8_t> original = make_sample_driver(SampleDriver{});
  PtyRun run;
  std::size_t menu_at = 0;
};

// Started with echo off (as "stty -echo" leaves a terminal): both of the
// run's modes then differ from the settings found, so a missing restore
// shows whichever mode the run was in, and a reply line's echo is the run's.
class EchoOffTest : public TerminalTest {
 protected:
  EchoOffTest() { start_settings.c_lflag &= ~static_cast<tcflag_t>(ECHO); }
};

// While a key is awaited the terminal delivers keys one by one without
// echo, while signals and output processing stay on.
TEST_F(TerminalTest, KeyModeIsRawWithSignalsAndOutputProcessing) {
  ASSERT_TRUE(pty_wait_canonical(run, false));
  termios keys = pty_settings(run);
  EXPECT_EQ(keys.c_lflag & ECHO, 0u);
  EXPECT_NE(keys.c_lflag & ISIG, 0u);
  EXPECT_NE(keys.c_oflag & OPOST, 0u);
  EXPECT_EQ(keys.c_cc[VMIN], 1);
  EXPECT_EQ(keys.c_cc[VTIME], 0);
  // A reply line is typed in the very same mode: it is echoed and edited
  // by kaltomod, and keys typed ahead stay in the order they came.
  pty_send(run, "A");
  ASSERT_TRUE(pty_expect(run, kCodePrompt)) << run.output;
  EXPECT_TRUE(same_settings(pty_settings(run), keys)) << describe_settings(pty_settings(run));
  pty_send(run, "Q\n");
  ASSERT_TRUE(pty_expect(run, kMenuPrompt)) << run.output;
  pty_send(run, "q");
  ASSERT_TRUE(pty_wait_end(run));
  EXPECT_EQ(run.status, 0);
}

struct KeyCase {
  const char* name;
  Steps steps;
  std::string shown;  // all that follows the menu's prompt up to the end
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class MenuKeys : public TerminalTest, public ::testing::WithParamInterface<KeyCase> {
 protected:
  MenuKeys() { env = {"LC_ALL=C.UTF-8"}; }
};

TEST_P(MenuKeys, NeedNoEnterAndShowOnce) {
  type(GetParam().steps);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pty_wait_end(run)) << after_menu();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(after_menu(), GetParam().shown);
  EXPECT_EQ(file(), original);
  expect_settings_restored();
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, MenuKeys,
    ::testing::Values(
        KeyCase{"OtherKeyErasedThenQuit", {{"x", "X\b \b"}, {"q", ""}}, "X\b \bQ\r\n\r\n"},
        // The second key arrives while the first one's erasure is printed.
        KeyCase{"KeysTypedTogether", {{"xq", ""}}, "X\b \bQ\r\n\r\n"},
        KeyCase{"UpArrowIsNoKey", {{"\x1b[A", ""}, {"x", "X\b \b"}, {"q", ""}}, "X\b \bQ\r\n\r\n"},
        KeyCase{"FunctionKeysAreNoKeys",
                {{"\x1bOP", ""}, {"\x1b[15~", ""}, {"\x1b[1;5B", ""}, {"x", "X\b \b"}, {"q", ""}},
                "X\b \bQ\r\n\r\n"},
        // Shown as a visible mark, so that "\b \b" can take it off again.
        KeyCase{"LoneEscIsAKey", {{"\x1b", "?\b \b"}, {"q", ""}}, "?\b \bQ\r\n\r\n"},
        KeyCase{"TabIsAMark", {{"\t", "?\b \b"}, {"q", ""}}, "?\b \bQ\r\n\r\n"},
        KeyCase{"EnterIsAMark", {{"\r", "?\b \b"}, {"q", ""}}, "?\b \bQ\r\n\r\n"},
        KeyCase{"CtrlHIsAMark", {{"\b", "?\b \b"}, {"q", ""}}, "?\b \bQ\r\n\r\n"},
        // A character of several bytes is one key: shown as itself where it
        // takes one column, as a mark where it takes two.
        KeyCase{"AccentedLetterIsOneKey", {{"\xc3\xa9", "\xc3\xa9\b \b"}, {"q", ""}},
                "\xc3\xa9\b \bQ\r\n\r\n"},
        KeyCase{"WideCharacterIsAMark", {{"\xe4\xb8\xad", "?\b \b"}, {"q", ""}},
                "?\b \bQ\r\n\r\n"},
        KeyCase{"BrokenCharacterIsAMark", {{"\xe4\xb8x", "?\b \bX\b \b"}, {"q", ""}},
                "?\b \bX\b \bQ\r\n\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A reply line is echoed and edited by kaltomod itself, whatever the
// terminal's own echo was set to.
TEST_F(EchoOffTest, ReplyLineIsEchoedAndEditable) {
  pty_send(run, "A");
  ASSERT_TRUE(pty_expect(run, kCodePrompt)) << run.output;
  pty_send(run, "5D\x7f");
  ASSERT_TRUE(pty_expect(run, "5D\b \b")) << after_menu();
  pty_send(run, "C 9B\n");
  ASSERT_TRUE(pty_expect(run, "C 9B\r\n")) << after_menu();
  ASSERT_TRUE(pty_expect(run, kCodePrompt)) << after_menu();
  pty_send(run, "Q\n");
  ASSERT_TRUE(pty_expect(run, kMenuPrompt)) << after_menu();
  pty_send(run, "w");
  ASSERT_TRUE(pty_wait_end(run)) << after_menu();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(file(), sample_driver_edited());
  EXPECT_TRUE(run.output.ends_with(on_screen(after_editor() + main_menu_screen()) + "W"));
  expect_settings_restored();
}

struct AheadCase {
  const char* name;
  Steps steps;
};

void PrintTo(const AheadCase& c, std::ostream* os) { *os << c.name; }

class TypedAhead : public TerminalTest, public ::testing::WithParamInterface<AheadCase> {};

// Keys and replies typed before the screens that take them are printed:
// every one is taken, in order, and shown once, at its prompt.
TEST_P(TypedAhead, KeysAndRepliesAreKept) {
  type(GetParam().steps);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pty_wait_end(run)) << after_menu();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(file(), sample_driver_edited());
  EXPECT_EQ(count(run.output, kCodePrompt + "5C 9B\r\n"), 1u) << after_menu();
  EXPECT_EQ(count(run.output, kCodePrompt + "Q\r\n"), 1u) << after_menu();
  EXPECT_TRUE(run.output.ends_with(on_screen(after_editor() + main_menu_screen()) + "W"))
      << after_menu();
  expect_settings_restored();
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, TypedAhead,
    ::testing::Values(
        AheadCase{"AllAtOnce", {{std::string(kSampleEditKeys) + "W", ""}}},
        // The start of a reply typed ahead, the rest typed at its prompt.
        AheadCase{"PartOfAReply",
                  {{"A5C", kCodePrompt + "5C"}, {" 9B\n", kCodePrompt}, {"Q\n", kMenuPrompt}, {"w", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Await { kKey, kLine };

struct EndCase {
  const char* name;
  Await await;
  std::string typed;  // typed at that point, or
  int sent = 0;       // a signal sent to kaltomod
  int status = -1;    // how the run ends: exit status, or
  int signal = 0;     // the signal it dies of
  bool saved = false;
  std::string last = "";  // how the output ends, where that is fixed
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class RunEnds : public EchoOffTest, public ::testing::WithParamInterface<EndCase> {};

// However the run ends, the terminal is left as it was found and only W
// touches the file.
TEST_P(RunEnds, RestoreTheTerminal) {
  const EndCase& c = GetParam();
  if (c.await == Await::kKey) edit_and_await_key();
  else edit_and_await_line();
  if (HasFatalFailure()) return;
  if (c.sent) ASSERT_EQ(kill(run.pid, c.sent), 0);
  else pty_send(run, c.typed);
  ASSERT_TRUE(pty_wait_end(run)) << after_menu();
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.signal, c.signal);
  EXPECT_EQ(file(), c.saved ? sample_driver_edited() : original);
  EXPECT_TRUE(run.output.ends_with(c.last)) << after_menu();
  expect_settings_restored();
}

// Every signal that ends a run, sent while a key and while a reply line is
// awaited: the crash signals are handled on a stack of their own.
std::vector<EndCase> end_cases() {
  std::vector<EndCase> cases = {
      EndCase{"Quit", Await::kKey, "q", 0, 0, 0, false, kMenuPrompt + "Q\r\n\r\n"},
      EndCase{"Save", Await::kKey, "w", 0, 0, 0, true, kMenuPrompt + "W"},
      EndCase{"CtrlCAtKey", Await::kKey, "\x03", 0, -1, SIGINT},
      EndCase{"CtrlCAtLine", Await::kLine, "\x03", 0, -1, SIGINT},
      EndCase{"CtrlBackslashAtKey", Await::kKey, "\x1c", 0, -1, SIGQUIT},
      EndCase{"CtrlBackslashAtLine", Await::kLine, "\x1c", 0, -1, SIGQUIT},
  };
  const std::pair<const char*, int> signals[] = {
      {"Sigterm", SIGTERM},   {"Sighup", SIGHUP},   {"Sigquit", SIGQUIT},     {"Sigint", SIGINT},
      {"Sigpipe", SIGPIPE},   {"Sigalrm", SIGALRM}, {"Sigusr1", SIGUSR1},     {"Sigusr2", SIGUSR2},
      {"Sigvtalrm", SIGVTALRM}, {"Sigprof", SIGPROF}, {"Sigxcpu", SIGXCPU},   {"Sigxfsz", SIGXFSZ},
      {"Sigsegv", SIGSEGV},   {"Sigbus", SIGBUS},   {"Sigill", SIGILL},       {"Sigfpe", SIGFPE},
      {"Sigabrt", SIGABRT},
  };
  static std::vector<std::string> names;  // EndCase holds the name's text
  names.reserve(2 * std::size(signals));
  for (const auto& [name, sig] : signals) {
    for (Await await : {Await::kKey, Await::kLine}) {
      names.push_back(std::string(name) + (await == Await::kKey ? "AtKey" : "AtLine"));
      cases.push_back(EndCase{names.back().c_str(), await, "", sig, -1, sig});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Terminal, RunEnds, ::testing::ValuesIn(end_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Ctrl-D on an empty reply line ends that prompt only: the editor returns,
// and the menu still takes keys, W saving the edit made before.
TEST_F(TerminalTest, CtrlDEndsThePromptNotTheRun) {
  edit_and_await_line();
  if (HasFatalFailure()) return;
  pty_send(run, "\x04");
  ASSERT_TRUE(pty_expect(run, on_screen(after_editor() + main_menu_screen()))) << after_menu();
  pty_send(run, "w");
  ASSERT_TRUE(pty_wait_end(run)) << after_menu();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(file(), sample_driver_edited());
  expect_settings_restored();
}

// Ctrl-D goes up one level, never two. At the printer editor's second
// prompt it goes back to the first, shown again alone as after a rejected
// reply; the Q that follows leaves the editor (it does not quit), and W
// saves the edit made before.
TEST_F(TerminalTest, CtrlDAtTheHostCodePromptGoesBackToThePrinterCodePrompt) {
  edit_and_await_line();
  if (HasFatalFailure()) return;
  pty_send(run, "41\n");
  ASSERT_TRUE(pty_expect(run, on_screen("41\n" + host_code_prompt()))) << after_menu();
  std::size_t at = run.output.size();
  pty_send(run, "\x04");
  ASSERT_TRUE(pty_expect(run, on_screen(printer_code_prompt()))) << after_menu();
  EXPECT_EQ(run.output.substr(at), on_screen(printer_code_prompt()));
  at = run.output.size();
  pty_send(run, "Q\n");
  ASSERT_TRUE(pty_expect(run, on_screen("Q\n" + after_editor() + main_menu_screen())))
      << after_menu();
  EXPECT_EQ(run.output.substr(at), on_screen("Q\n" + after_editor() + main_menu_screen()));
  pty_send(run, "w");
  ASSERT_TRUE(pty_wait_end(run)) << after_menu();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(file(), sample_driver_edited());
  expect_settings_restored();
}

// The same in the graphics editor: at the code prompt Ctrl-D goes back to
// the item prompt, alone; at the item prompt it leaves the editor as Q
// does, with nothing echoed; W saves.
TEST_F(TerminalTest, CtrlDInTheGraphicsEditorGoesUpOneLevel) {
  SampleDriver changed;
  GraphicsCodes codes = changed.graphics;
  pty_send(run, "B5");
  ASSERT_TRUE(pty_expect(run, on_screen(graphics_screen(codes) + item_prompt() + "5" +
                                        code_prompt())))
      << after_menu();
  std::size_t at = run.output.size();
  pty_send(run, "\x04");
  ASSERT_TRUE(pty_expect(run, on_screen(item_prompt()))) << after_menu();
  EXPECT_EQ(run.output.substr(at), on_screen(item_prompt()));
  pty_send(run, "341\n");
  codes[3] = 0x41;
  changed.graphics[3] = 0x41;
  ASSERT_TRUE(pty_expect(run, on_screen("3" + code_prompt() + "41\n" + graphics_screen(codes) +
                                        item_prompt())))
      << after_menu();
  at = run.output.size();
  pty_send(run, "\x04");
  ASSERT_TRUE(pty_expect(run, on_screen(after_editor() + main_menu_screen()))) << after_menu();
  EXPECT_EQ(run.output.substr(at), on_screen(after_editor() + main_menu_screen()));
  pty_send(run, "w");
  ASSERT_TRUE(pty_wait_end(run)) << after_menu();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(file(), make_sample_driver(changed));
  expect_settings_restored();
}

struct StopCase {
  const char* name;
  Await await;
  int stops;  // ^Z and continue, this many times
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class CtrlZ : public EchoOffTest, public ::testing::WithParamInterface<StopCase> {};

// ^Z stops the run with the terminal as it was found; continuing puts the
// run's own mode back, so a key then still needs no Enter, and shows the
// prompt again with what was typed of the reply so far.
TEST_P(CtrlZ, RestoresWhileStoppedAndResumes) {
  const StopCase& c = GetParam();
  std::string line = kMenuPrompt;
  if (c.await == Await::kKey) {
    edit_and_await_key();
  } else {
    edit_and_await_line();
    pty_send(run, "5");
    ASSERT_TRUE(pty_expect(run, "5")) << after_menu();
    line = "Enter \"Q\", \"?\" to view KALTO III font table, or the a printer code: 5";
  }
  if (HasFatalFailure()) return;
  for (int i = 1; i <= c.stops; ++i) {
    pty_send(run, "\x1a");
    ASSERT_TRUE(pty_wait(run, [&] { return run.stopped; })) << "stop " << i;
    expect_settings_restored();
    ASSERT_EQ(kill(run.pid, SIGCONT), 0);
    ASSERT_TRUE(pty_wait(run, [&] { return run.continued == i; })) << "continue " << i;
    ASSERT_TRUE(pty_wait_canonical(run, false));
    ASSERT_TRUE(pty_expect(run, "\r" + line)) << after_menu();
  }
  if (c.await == Await::kLine) {
    pty_send(run, "\x7fQ\n");
    ASSERT_TRUE(pty_expect(run, kMenuPrompt)) << after_menu();
  }
  pty_send(run, "x");
  ASSERT_TRUE(pty_expect(run, "X\b \b")) << after_menu();
  pty_send(run, "q");
  ASSERT_TRUE(pty_wait_end(run)) << after_menu();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(file(), original);
  expect_settings_restored();
}

INSTANTIATE_TEST_SUITE_P(Terminal, CtrlZ,
                         ::testing::Values(StopCase{"AtKey", Await::kKey, 1},
                                           StopCase{"AtKeyTwice", Await::kKey, 2},
                                           StopCase{"AtLine", Await::kLine, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HostileCase {
  const char* name;
  const char* locale;
  bool utf8;
  std::string shown_text;  // how the driver's letters and line drawing show
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileText : public ::testing::TestWithParam<HostileCase> {};

// What a user cannot see: ESC, a C1 control (raw, or as a UTF-8 character)
// or a CR that a line end does not follow. Empty when there is none.
std::string hidden_controls(const std::string& out, bool utf8) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c == 0x1B) return "ESC at " + std::to_string(i);
    if (c == '\r') {
      std::size_t next = out.find_first_not_of('\r', i);
      if (next == std::string::npos || out[next] != '\n') return "a lone CR at " + std::to_string(i);
    }
    if (!utf8 && c >= 0x80 && c <= 0x9F) return "a C1 byte at " + std::to_string(i);
    if (utf8 && c >= 0x80) {
      std::size_t need = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : 0;
      if (need == 0 || i + need >= out.size()) return "a byte of no character at " + std::to_string(i);
      if (c == 0xC2 && static_cast<unsigned char>(out[i + 1]) < 0xA0)
        return "a C1 character at " + std::to_string(i);
      for (std::size_t k = 1; k <= need; ++k)
        if ((static_cast<unsigned char>(out[i + k]) & 0xC0) != 0x80)
          return "a broken character at " + std::to_string(i);
      i += need;
    }
  }
  return "";
}

// A directory name and a driver text that try to drive the terminal: title,
// CSI and OSC in 7 and 8 bits, a line overprinted by a lone CR, DEL.
TEST_P(HostileText, ReachesTheTerminalOnlyAsText) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "pseudo-terminals are the POSIX build's";
  const HostileCase& c = GetParam();
  TempDir root;
  std::string dir = root.path + "/d\x1b]2;owned\x07\x9b" "31m\x9d" "0;t\x07x\r\x7f";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  SampleDriver driver;
  driver.text = "\x1b[2J\x9b" "31m\x9d" "0;t\x07 real\rfake\r\nnext\x7f \xc9\xcd\xbb K\x84se";
  ASSERT_TRUE(write_file(dir + "/KALTO3.COD", make_sample_driver(driver)));
  PtyRun run;
  std::string why;
  ASSERT_TRUE(pty_start(run, {dir}, "", pty_default_settings(), &why,
                        {std::string("LC_ALL=") + c.locale}))
      << why;
  ASSERT_TRUE(pty_expect(run, kMenuPrompt)) << run.output;
  pty_send(run, "q");
  ASSERT_TRUE(pty_wait_end(run)) << run.output;
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(hidden_controls(run.output, c.utf8), "") << run.output;
  EXPECT_NE(run.output.find(c.shown_text), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" real^Mfake\r\r\nnext^? "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("/D^[]2;OWNED^GM-^[31MM-^]0;T^GX^M^?\\KALTO3.COD:"),
            std::string::npos)
      << run.output;
}

// Output waits for the next read, and for anything said on standard error:
// on a terminal, where both streams meet, a failed close's words still come
// right after the echoed W, and the menu waits for the next key.
TEST(TerminalOrder, AFailedCloseIsToldRightAfterTheEchoedW) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "pseudo-terminals and strace are the POSIX build's";
  TempDir dir;
  // The session leader runs its program by path.
  if (std::system(("command -v strace >" + dir.file("where")).c_str()) != 0)
    GTEST_SKIP() << "strace is not installed";
  std::vector<std::uint8_t> found = read_file(dir.file("where"));
  std::string where(found.begin(), found.end());
  where = where.substr(0, where.find('\n'));
  const std::string path = dir.file("KALTO3.COD");
  ASSERT_TRUE(write_file(path, make_sample_driver(SampleDriver{})));
  PtyRun run;
  std::string why;
  const std::vector<std::string> strace = {where, "-f", "-qq", "-o", dir.file("strace.log"), "-P", path,
                                           "-e", "trace=close", "-e", "inject=close:error=EIO:when=1"};
  ASSERT_TRUE(pty_start(run, {dir.path}, "", pty_default_settings(), &why, {"LC_ALL=C"}, strace)) << why;
  ASSERT_TRUE(pty_expect(run, kMenuPrompt)) << run.output;
  pty_send(run, "W");
  EXPECT_TRUE(pty_expect(run, "W" + on_screen("Can't close output file\n.: Input/output error\n")))
      << run.output.substr(run.matched);
  pty_send(run, "x");
  EXPECT_TRUE(pty_expect(run, "X\b \b")) << run.output.substr(run.matched);
}

// What the screen holds goes out before a call that may take long: the
// banner before the driver file is opened and locked, the echoed W before
// the file is written and flushed to disk.
TEST(TerminalOrder, TheBannerAndTheEchoedWGoOutBeforeTheFileIsLockedAndSaved) {
  if (testing_windows_build() || testing_dos_build()) GTEST_SKIP() << "strace is the POSIX build's";
  if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), make_sample_driver(SampleDriver{})));
  const std::string log = dir.file("strace.log");
  RunOptions options;
  options.args = {dir.path};
  options.input = "W";
  options.wrapper = {"strace", "-qq", "-o", log, "-e", "trace=write,flock,fsync"};
  RunResult r = run_kaltomod(options);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::uint8_t> bytes = read_file(log);
  const std::string calls(bytes.begin(), bytes.end());
  std::size_t banner = calls.find("write(1, \"\\n\\n\\n\\n\\n\\n\\n\\nKALTOMOD ");
  std::size_t lock = calls.find("flock(");
  std::size_t echo = calls.find("write(1, \"W\", 1)");
  std::size_t sync = calls.find("fsync(");
  ASSERT_NE(banner, std::string::npos) << calls;
  ASSERT_NE(echo, std::string::npos) << calls;
  EXPECT_LT(banner, lock) << calls;
  EXPECT_LT(echo, sync) << calls;
}

// The driver's text goes to the terminal in parts of 64 bytes: a CR LF
// that falls across two of them is still a line end, not a mark for a CR.
TEST(DriverText, ACrLfAcrossItsPartsIsALineEnd) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "pseudo-terminals are the POSIX build's";
  TempDir dir;
  SampleDriver driver;
  driver.text = std::string(63, 'a') + "\r\n" + std::string(61, 'b') + "\r\nend";
  ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), make_sample_driver(driver)));
  PtyRun run;
  std::string why;
  ASSERT_TRUE(pty_start(run, {dir.path}, "", pty_default_settings(), &why, {"LC_ALL=C"})) << why;
  ASSERT_TRUE(pty_expect(run, kMenuPrompt)) << run.output;
  pty_send(run, "q");
  ASSERT_TRUE(pty_wait_end(run)) << run.output;
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.find("^M"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(std::string(63, 'a') + "\r\r\n" + std::string(61, 'b') + "\r\r\nend"),
            std::string::npos)
      << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, HostileText,
    ::testing::Values(
        HostileCase{"Utf8Locale", "C.UTF-8", true,
                    "^[[2J\xc2\xa2" "31m\xc2\xa5" "0;t^G real"},
        HostileCase{"Utf8LocaleLineDrawing", "C.UTF-8", true,
                    "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 K\xc3\xa4se"},
        HostileCase{"CLocale", "C", false, "^[[2JM-^[31mM-^]0;t^G real"},
        HostileCase{"CLocaleLineDrawing", "C", false, "\xc9\xcd\xbb KM-^Dse"}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------- the commands

// Names from outside (a directory, a table file, a printer set, a table
// file's line) through every command, on a terminal: each stream judged by
// itself, so what reaches the terminal shows them only as marks, and what
// goes to a file keeps their bytes.
// kOutputOption: standard output on the terminal, the command's output to a
// file through --output, which is judged as the file it is.
enum class Streams { kBothOnTerminal, kOutputToFile, kErrorsToFile, kOutputOption };

struct NamesCase {
  const char* name;
  const char* locale;
  bool utf8;
  Streams streams;
};

void PrintTo(const NamesCase& c, std::ostream* os) { *os << c.name; }

class HostileNames : public ::testing::TestWithParam<NamesCase> {};

// A name that sets the window's title (OSC ... BEL) and holds CSI both as
// the byte 9B and as UTF-8 (C2 9B), and how a terminal shows it.
const std::string kHostile = "\x1b]2;owned\x07\x9b" "1m\xc2\x9b" "2m";
std::string hostile_shown(bool utf8, bool upper) {
  std::string text = upper ? "^[]2;OWNED^GM-^[1M" : "^[]2;owned^GM-^[1m";
  text += utf8 ? "M-BM-^[" : "\xc2M-^[";
  return text + (upper ? "2M" : "2m");
}

std::string upper_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return s;
}

TEST_P(HostileNames, ReachTheTerminalOnlyAsMarks) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "pseudo-terminals are the POSIX build's";
  const NamesCase& c = GetParam();
  TempDir root;
  const std::string dir = root.path + "/d" + kHostile;
  const std::string fixed = root.path + "/e" + kHostile;  // its printer map at offset 0
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(fixed.c_str(), 0700), 0);
  SampleDriver driver;
  driver.graphics[9] = 0x9B;  // a C1 byte among the codes --test-screen draws with
  ASSERT_TRUE(write_file(dir + "/KALTO3.COD", make_sample_driver(driver)));
  ASSERT_TRUE(write_file(fixed + "/KALTO3.COD", make_sample_driver(sample_with_map_over_the_fields())));
  const std::string table = root.path + "/t" + kHostile;
  const std::string bad = root.path + "/b" + kHostile;
  const std::string missing = root.path + "/m" + kHostile;
  const std::string version = root.path + "/v" + kHostile;
  ASSERT_TRUE(write_file(table, {'p', 'r', 'i', 'n', 't', 'e', 'r', ' ', '9', 'B', ' ', '5', 'C', '\n'}));
  std::string bad_line = "printer 4" + kHostile + " 41\n";
  ASSERT_TRUE(write_file(bad, std::vector<std::uint8_t>(bad_line.begin(), bad_line.end())));
  // The same kind of token in UTF-16LE (Windows PowerShell's ">"): quoted
  // as the text it decodes to, C1 CSI there as UTF-8 (C2 9B).
  const std::string utf16 = root.path + "/u16";
  std::vector<std::uint8_t> utf16_bytes = {0xFF, 0xFE};
  for (char16_t unit : std::u16string(u"printer 4\x1b]2;owned\a\u009b2m 41\r\n")) {
    utf16_bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    utf16_bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  ASSERT_TRUE(write_file(utf16, utf16_bytes));
  const std::string utf16_shown = std::string("^[]2;owned^G") + (c.utf8 ? "M-BM-^[" : "\xc2M-^[") + "2m";
  std::string clear_version = "printer 39 00\n";
  ASSERT_TRUE(write_file(version, std::vector<std::uint8_t>(clear_version.begin(), clear_version.end())));

  const std::string root_shown = upper_ascii(root.path);
  const std::string path = root_shown + "/D" + hostile_shown(c.utf8, true) + "\\KALTO3.COD";
  const std::string raw_path = upper_ascii(dir) + "\\KALTO3.COD";
  const std::string fixed_path = root_shown + "/E" + hostile_shown(c.utf8, true) + "\\KALTO3.COD";
  const std::string raw_fixed_path = upper_ascii(fixed) + "\\KALTO3.COD";
  const std::string named = hostile_shown(c.utf8, false);
  struct Run {
    std::vector<std::string> args;
    bool to_error;         // what names them goes to standard error, else to standard output
    std::string shown;     // a part of that, as the terminal shows it
    std::string raw;       // the same as a file holds it
  };
  const Run runs[] = {
      {{"--show", dir}, false, "Printer character set of " + path, "Printer character set of " + raw_path},
      {{"--export", dir}, false, "tables of " + path, "tables of " + raw_path},
      {{"--test-page", dir}, false, "test page: " + path, "test page: " + raw_path},
      {{"--test-screen", dir}, false, "Screen graphics test of " + path, "Screen graphics test of " + raw_path},
      {{"--apply", table, dir}, false, "Saved " + path + ".", "Saved " + raw_path + "."},
      {{"--apply", table, dir}, false,
       "Nothing to change: " + path + " already holds every entry of " + root.path + "/t" + named + ".",
       "Nothing to change: " + raw_path + " already holds every entry of " + table + "."},
      {{"--apply", bad, dir}, true, root.path + "/b" + named + ":1: bad hex number '4" + named + "'",
       bad + ":1: bad hex number '4" + kHostile + "'"},
      {{"--apply", utf16, dir}, true, utf16 + ":1: bad hex number '4" + utf16_shown + "'",
       utf16 + ":1: bad hex number '4\x1b]2;owned\a\xc2\x9b" "2m'"},
      {{"--apply", missing, dir}, true, "kaltomod: " + root.path + "/m" + named + ": ",
       "kaltomod: " + missing + ": "},
      {{"--show", "--printer", "p" + kHostile, dir}, true, "unknown printer set 'p" + named + "'",
       "unknown printer set 'p" + kHostile + "'"},
      {{"--test-page", "--printer", "roman8", "--select=x" + kHostile, dir}, true,
       "--select takes epson or pcl, not 'x" + named + "'", "--select takes epson or pcl, not 'x" + kHostile + "'"},
      {{"--apply", version, fixed}, true,
       "kaltomod: " + fixed_path + ": printer 39 would change the version",
       "kaltomod: " + raw_fixed_path + ": printer 39 would change the version"},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.args[0] + " " + r.args[1]);
    const std::string file = root.file("stream");
    std::vector<std::string> wrapper;
    std::vector<std::string> args = r.args;
    if (c.streams == Streams::kOutputOption) {
      if (r.to_error || r.args[0] == "--apply") continue;  // no output to take
      args.insert(args.begin() + 1, {"--output", file});
    }
    if (c.streams == Streams::kOutputToFile)
      wrapper = {"/bin/sh", "-c", "exec \"$0\" \"$@\" >'" + file + "'"};
    else if (c.streams == Streams::kErrorsToFile)
      wrapper = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>'" + file + "'"};
    PtyRun run;
    std::string why;
    ASSERT_TRUE(pty_start(run, args, root.path, pty_default_settings(), &why,
                          {std::string("LC_ALL=") + c.locale}, wrapper))
        << why;
    ASSERT_TRUE(pty_wait_end(run)) << run.output;
    EXPECT_EQ(hidden_controls(run.output, c.utf8), "") << run.output;
    std::vector<std::uint8_t> bytes = read_file(file);
    std::string in_file(bytes.begin(), bytes.end());
    bool on_terminal = c.streams == Streams::kBothOnTerminal ||
                       (r.to_error ? c.streams == Streams::kOutputToFile
                                   : c.streams == Streams::kErrorsToFile);
    if (on_terminal) {
      EXPECT_NE(run.output.find(r.shown), std::string::npos) << run.output;
    } else {
      EXPECT_NE(in_file.find(r.raw), std::string::npos) << in_file;
      EXPECT_EQ(run.output.find(r.shown), std::string::npos) << run.output;
    }
    std::remove(file.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, HostileNames,
    ::testing::Values(NamesCase{"Utf8Locale", "C.UTF-8", true, Streams::kBothOnTerminal},
                      NamesCase{"Utf8LocaleOutputToAFile", "C.UTF-8", true, Streams::kOutputToFile},
                      NamesCase{"Utf8LocaleErrorsToAFile", "C.UTF-8", true, Streams::kErrorsToFile},
                      NamesCase{"CLocale", "C", false, Streams::kBothOnTerminal},
                      NamesCase{"CLocaleOutputToAFile", "C", false, Streams::kOutputToFile},
                      NamesCase{"CLocaleErrorsToAFile", "C", false, Streams::kErrorsToFile},
                      NamesCase{"Utf8LocaleOutputOption", "C.UTF-8", true, Streams::kOutputOption},
                      NamesCase{"CLocaleOutputOption", "C", false, Streams::kOutputOption}),
    [](const auto& info) { return std::string(info.param.name); });

// The test page on a terminal: each byte meant for the printer (the map's
// codes, the select command, the form feed) shows as a mark where it is no
// printable text; written to a file, the same page is the raw bytes a pipe
// gets.
struct PageCase {
  const char* name;
  const char* locale;
  bool utf8;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class TestPageOnATerminal : public ::testing::TestWithParam<PageCase> {};

// The first byte the terminal was sent that shows nothing or acts (a
// control byte but the line ends, or a byte that is no character in the
// locale); empty when there is none.
std::string unmarked_byte(const std::string& out, bool utf8) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    if ((c < 0x20 && c != '\r' && c != '\n') || c == 0x7F || (utf8 && c >= 0x80) || (c >= 0x80 && c < 0xA0))
      return "byte " + std::to_string(c) + " at " + std::to_string(i);
  }
  return "";
}

TEST_P(TestPageOnATerminal, ShowsEveryByteForThePrinterAsAMarkAndSendsFilesTheRawPage) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "pseudo-terminals are the POSIX build's";
  const PageCase& c = GetParam();
  TempDir root;
  struct Page {
    std::vector<std::string> options;
    int shift;        // host code 20+i sends (20+i+shift) mod 256: every code 01-FF in two pages
    std::string shown;  // a part of the page as the terminal shows it
    std::string first;  // how it begins
  };
  const Page pages[] = {
      {{"--printer", "cp858", "--select"}, 0,
       "\r\r\n\r\r\n^[(t^C^@^A,^@^[t^A^[620  Space       :         Space\r\r\n", "^[@Sent first: Epson ESC @ (1B 40), "},
      {{"--printer", "epson-germany", "--select"}, 0x60, "\r\r\n\r\r\n^[R^B20  Space       : M-^@       nothing\r\r\n",
       "^[@Sent first: Epson ESC @ (1B 40), after these lines ESC R 2 (1B 52 02) for epson-germany\r\r\n"},
      {{}, 0xE0, "\r\r\n20  Space       : ^A\r\r\n21  expl mark   : ^A", "KALTO III printer test page: "},
  };
  for (const Page& p : pages) {
    SCOPED_TRACE(p.shown);
    SampleDriver s;
    for (int i = 0; i < 128; ++i) s.printer_map[i] = static_cast<std::uint8_t>((0x20 + i + p.shift) % 256);
    if (p.shift == 0xE0) s.printer_map[0] = 0x01;  // 00 would be no code
    const std::string dir = root.path + "/k" + std::to_string(p.shift);
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_TRUE(write_file(dir + "/KALTO3.COD", make_sample_driver(s)));
    std::vector<std::string> args = {"--test-page", dir};
    args.insert(args.end(), p.options.begin(), p.options.end());
    RunOptions piped;
    piped.args = args;
    piped.wrapper = {"env", std::string("LC_ALL=") + c.locale};
    RunResult raw = run_kaltomod(piped);
    ASSERT_EQ(raw.status, 0) << raw.err;
    const std::string file = root.file("page.prn");
    // On the terminal; to a file by the shell; to a file by --output.
    for (int to : {0, 1, 2}) {
      std::vector<std::string> wrapper, with = args;
      if (to == 1) wrapper = {"/bin/sh", "-c", "exec \"$0\" \"$@\" >'" + file + "'"};
      if (to == 2) with.insert(with.end(), {"--output", file});
      PtyRun run;
      std::string why;
      ASSERT_TRUE(pty_start(run, with, root.path, pty_default_settings(), &why,
                            {std::string("LC_ALL=") + c.locale}, wrapper))
          << why;
      ASSERT_TRUE(pty_wait_end(run)) << run.output;
      EXPECT_EQ(run.status, 0);
      if (to > 0) {
        std::vector<std::uint8_t> bytes = read_file(file);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), raw.out) << to;
        EXPECT_EQ(std::remove(file.c_str()), 0);
        continue;
      }
      EXPECT_EQ(unmarked_byte(run.output, c.utf8), "") << run.output;
      EXPECT_NE(run.output.find(p.shown), std::string::npos) << run.output;
      EXPECT_TRUE(run.output.starts_with(p.first)) << run.output.substr(0, 100);
      EXPECT_TRUE(run.output.ends_with("\r\r\n^L")) << run.output.substr(run.output.size() - 20);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminal, TestPageOnATerminal,
                         ::testing::Values(PageCase{"Utf8Locale", "C.UTF-8", true},
                                           PageCase{"CLocale", "C", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
