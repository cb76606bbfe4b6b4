// Saving under real system-call failures, injected by strace on the driver
// file's own calls: a failed save never ends the run, says what failed and
// what the file holds, and leaves the menu waiting; the next W starts over
// and saves the edited image. A run killed at any of those calls leaves the
// file wholly old or wholly new. The standard streams under the same
// injections: a read or write that a signal cut off is made again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "sample_driver.h"
#include "sample_edit.h"
#include "screens.h"

namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Why strace cannot inject a failure here, or "" when it can: it must make
// cat's open of a readable file fail.
std::string why_no_injection() {
  TempDir dir;
  std::string target = dir.file("probe");
  std::ofstream(target) << "x";
  std::string said = dir.file("said");
  std::string command = "strace -f -qq -o /dev/null -P " + target +
                        " -e trace=openat -e inject=openat:error=EACCES:when=1 cat " + target +
                        " >" + said + " 2>&1";
  int rc = std::system(command.c_str());
  std::string text = read_text(said);
  if (rc != 0 && text.find("Permission denied") != std::string::npos) return "";
  return "strace cannot inject faults here: " + text;
}

// The driver file's calls of one kind in strace's log ("PID  name(...").
int calls(const std::string& log, const std::string& name) {
  int n = 0;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::size_t at = line.find_first_not_of("0123456789 ");
    if (at != std::string::npos && line.compare(at, name.size() + 1, name + "(") == 0) ++n;
  }
  return n;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return s;
}

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

struct FaultCase {
  const char* name;
  std::vector<std::string> faults;  // strace inject= arguments
  int injected;                     // calls they make fail
  std::string keys;                 // typed at the menu after the edit
  std::string err;                  // all of standard error
  bool edited_at_end;               // else the file is as it was
  int writes;                       // writes to the file in the whole run
  int status = 0;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class SaveFaults : public ::testing::TestWithParam<FaultCase> {
 protected:
  static void SetUpTestSuite() {
    unusable = new std::string(why_no_injection());
    // LeakSanitizer cannot work in a process that strace already traces;
    // the last setting of an option wins.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string options = asan && *asan ? std::string(asan) + ":detect_leaks=0" : "detect_leaks=0";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete unusable;
    unusable = nullptr;
  }
  static std::string* unusable;
};

std::string* SaveFaults::unusable = nullptr;

TEST_P(SaveFaults, ReportAndWaitThenSaveOnRetry) {
  if (testing_dos_build())
    GTEST_SKIP() << "strace injects failures into the POSIX build's system calls; under DOSBox "
                    "those are DOSBox's own, made on behalf of DOS";
  if (testing_windows_build())
    GTEST_SKIP() << "strace injects failures into the POSIX build's system calls; under Wine "
                    "those are Wine's own, made on behalf of the Windows C runtime";
  if (!unusable->empty()) GTEST_SKIP() << *unusable;
  const FaultCase& c = GetParam();
  TempDir dir;
  std::string path = dir.file("KALTO3.COD");
  std::vector<std::uint8_t> original = make_sample_driver(SampleDriver{});
  ASSERT_TRUE(write_file(path, original));
  std::string log = dir.file("strace.log");

  RunOptions options;
  options.args = {dir.path};
  options.input = kSampleEditKeys + c.keys;
  options.wrapper = {"strace", "-f", "-qq", "-o", log, "-P", path,
                     "-e", "trace=openat,lseek,write,fsync,close"};
  for (const std::string& fault : c.faults) {
    options.wrapper.push_back("-e");
    options.wrapper.push_back("inject=" + fault);
  }
  RunResult r = run_kaltomod(options);

  std::string said = read_text(log);
  EXPECT_EQ(count(said, "(INJECTED)"), c.injected) << said;
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.signal, 0);
  // The menu is shown at the start and after the editor, never again: each
  // key after a failed save is read at the same prompt.
  std::string menu = main_menu_screen();
  EXPECT_EQ(count(r.out, menu), 2);
  std::string tail = after_editor() + menu + c.keys + (c.keys.back() == 'Q' ? "\n\n" : "");
  EXPECT_TRUE(r.out.ends_with(tail)) << r.out.substr(r.out.size() > 200 ? r.out.size() - 200 : 0);
  EXPECT_EQ(read_file(path), c.edited_at_end ? sample_driver_edited() : original);
  EXPECT_EQ(calls(said, "write"), c.writes) << said;
}

const std::string kNoSpace = "\n: No space left on device\n";
const std::string kIoError = "\n: Input/output error\n";
const std::string kCloseFailed = "Can't close output file\n.: Input/output error\n";
const std::string kReopenFailed = "\nCan't reopen KALTO3.COD to save it: Permission denied\n";
const std::string kAsRead = "KALTO3.COD still holds what kaltomod read\n";
const std::string kPutBack = "KALTO3.COD was put back as kaltomod read it\n";
const std::string kQuitTorn =
    "KALTO3.COD may hold part of the changes: the last W did not complete\n";

// The first lseek is the read back before the write; the first write the
// save's, the second the undo's after a failed fsync.
INSTANTIATE_TEST_SUITE_P(
    Faults, SaveFaults,
    ::testing::Values(
        FaultCase{"WriteFails", {"write:error=ENOSPC:when=1"}, 1, "WW", kNoSpace + kAsRead, true, 2},
        FaultCase{"FsyncFails", {"fsync:error=EIO:when=1"}, 1, "WW", kIoError + kPutBack, true, 3},
        FaultCase{"CloseFails", {"close:error=EIO:when=1"}, 1, "WW", kCloseFailed, true, 2},
        // A file that cannot be synced at all holds what was written: a
        // failed save there would leave no W that could ever succeed.
        FaultCase{"FsyncUnsupported", {"fsync:error=EINVAL:when=1"}, 1, "W", "", true, 1},
        FaultCase{"ReadBackFails", {"lseek:error=EIO:when=1"}, 1, "WW", kIoError + kAsRead, true, 1},
        // A second failure, of another call, on the retry.
        FaultCase{"WriteFailsOnRetry",
                  {"fsync:error=EIO:when=1", "write:error=ENOSPC:when=3"}, 2,
                  "WWW", kIoError + kPutBack + kNoSpace + kAsRead, true, 4},
        FaultCase{"CloseFailsTwice", {"close:error=EIO:when=1..2"}, 2, "WWW",
                  kCloseFailed + kCloseFailed, true, 3},
        // The first failed save closed the file; opening it again fails once.
        FaultCase{"ReopenFailsAfterWrite",
                  {"write:error=ENOSPC:when=1", "openat:error=EACCES:when=2"}, 2,
                  "WWW", kNoSpace + kAsRead + kReopenFailed, true, 2},
        FaultCase{"ReopenFailsAfterClose",
                  {"close:error=EIO:when=1", "openat:error=EACCES:when=2"}, 2,
                  "WWW", kCloseFailed + kReopenFailed, true, 2},
        // Q after a failed save: status 0 only when the file is as it was.
        FaultCase{"QuitAfterWriteFails", {"write:error=ENOSPC:when=1"}, 1, "WQ", kNoSpace + kAsRead,
                  false, 1},
        FaultCase{"QuitAfterFsyncFails", {"fsync:error=EIO:when=1"}, 1, "WQ", kIoError + kPutBack,
                  false, 2},
        FaultCase{"QuitAfterCloseFails", {"close:error=EIO:when=1"}, 1, "WQ",
                  kCloseFailed + kQuitTorn, true, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// --apply under the same injections: one save, told in the commands' own
// words (what failed, what the file holds now) and status 1.
TEST_F(SaveFaults, ApplySaysWhatFailedAndWhatTheFileHolds) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "strace injects failures into the POSIX build's system calls";
  if (!unusable->empty()) GTEST_SKIP() << *unusable;
  struct ApplyCase {
    const char* name;
    std::vector<std::string> faults;
    std::string what;    // after "kaltomod: PATH"
    std::string holds;   // the same
    bool edited_at_end;
  };
  const ApplyCase cases[] = {
      {"WriteFails", {"write:error=ENOSPC:when=1"}, ": the write failed: No space left on device",
       " still holds what kaltomod read", false},
      {"FsyncFails", {"fsync:error=EIO:when=1"}, ": the flush to disk failed: Input/output error",
       " was put back as kaltomod read it", false},
      {"UndoFailsToo", {"fsync:error=EIO:when=1", "write:error=ENOSPC:when=2"},
       ": the flush to disk failed: Input/output error",
       " could not be put back as kaltomod read it and may hold part of the changes: No space "
       "left on device",
       true},
      {"ReadBackFails", {"lseek:error=EIO:when=1"}, ": reading it back failed: Input/output error",
       " still holds what kaltomod read", false},
      {"CloseFails", {"close:error=EIO:when=1"}, ": the close failed: Input/output error",
       " now holds the new tables, unconfirmed", true},
  };
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.file("KALTO3.COD");
    std::vector<std::uint8_t> original = make_sample_driver(SampleDriver{});
    ASSERT_TRUE(write_file(path, original));
    std::string table = dir.file("edit.map");
    std::ofstream(table) << "printer 5C 00\nprinter 9B 5C\n";
    std::string log = dir.file("strace.log");
    RunOptions options;
    options.args = {"--apply", table, dir.path};
    options.wrapper = {"strace", "-f", "-qq", "-o", log, "-P", path,
                       "-e", "trace=openat,lseek,write,fsync,close"};
    for (const std::string& fault : c.faults) options.wrapper.insert(options.wrapper.end(), {"-e", "inject=" + fault});
    RunResult r = run_kaltomod(options);
    EXPECT_EQ(count(read_text(log), "(INJECTED)"), static_cast<int>(c.faults.size())) << read_text(log);
    std::string shown = dir.path;
    for (char& ch : shown)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 0x20);
    std::string named = "kaltomod: " + shown + "\\KALTO3.COD";
    EXPECT_EQ(r.err, named + c.what + "\n" + named + c.holds + "\n");
    EXPECT_EQ(r.out, "printer 5C  5C -> 00  bslash\nprinter 9B  00 -> 5C  e-grave\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(path), c.edited_at_end ? sample_driver_edited() : original);
  }
}

// A file system that gives no locks, as flock failing with ENOLCK says:
// the session, --apply and the commands that only read go on without one.
TEST_F(SaveFaults, WithoutLocksTheRunGoesOn) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "strace injects failures into the POSIX build's system calls";
  if (!unusable->empty()) GTEST_SKIP() << *unusable;
  const std::vector<std::uint8_t> original = make_sample_driver(SampleDriver{});
  struct Case {
    const char* name;
    std::vector<std::string> args;  // before the directory
    std::string input;
    bool edited;
  };
  const Case cases[] = {
      {"session", {}, std::string(kSampleEditKeys) + "W", true},
      {"--apply", {"--apply", "-"}, "printer 5C 00\nprinter 9B 5C\n", true},
      {"--show", {"--show"}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.file("KALTO3.COD");
    ASSERT_TRUE(write_file(path, original));
    std::string log = dir.file("strace.log");
    RunOptions options;
    options.args = c.args;
    options.args.push_back(dir.path);
    options.input = c.input;
    options.wrapper = {"strace", "-f", "-qq", "-o", log, "-P", path,
                       "-e", "trace=flock", "-e", "inject=flock:error=ENOLCK"};
    RunResult r = run_kaltomod(options);
    EXPECT_EQ(count(read_text(log), "(INJECTED)"), 1) << read_text(log);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(path), c.edited ? sample_driver_edited() : original);
  }
}

// The driver file's calls in strace's log, each as its name and its number
// among the calls of that name.
std::vector<std::pair<std::string, int>> numbered_calls(const std::string& log) {
  std::vector<std::pair<std::string, int>> found;
  std::map<std::string, int> seen;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::size_t at = line.find_first_not_of("0123456789 ");
    std::size_t paren = line.find('(', at);
    if (at == std::string::npos || paren == std::string::npos) continue;
    std::string name = line.substr(at, paren - at);
    found.emplace_back(name, ++seen[name]);
  }
  return found;
}

// SIGKILL on entry to each of the run's calls on the driver file, the save's
// among them, one run per call: the file is the old one or the new one,
// never a mix.
TEST_F(SaveFaults, AKillAtAnyCallOfASaveLeavesTheFileOldOrNew) {
  if (testing_windows_build())
    GTEST_SKIP() << "strace kills at the POSIX build's system calls; under Wine those are Wine's";
  if (testing_dos_build())
    GTEST_SKIP() << "strace kills at the POSIX build's system calls; under DOSBox those are "
                    "DOSBox's own";
  if (!unusable->empty()) GTEST_SKIP() << *unusable;
  const std::vector<std::uint8_t> original = make_sample_driver(SampleDriver{});
  const std::vector<std::uint8_t> edited = sample_driver_edited();
  auto run = [&](const TempDir& dir, const std::string& log, const std::string& inject) {
    RunOptions options;
    options.args = {dir.path};
    options.input = std::string(kSampleEditKeys) + "W";
    options.wrapper = {"strace", "-f", "-qq", "-o", log, "-P", dir.file("KALTO3.COD")};
    if (!inject.empty()) options.wrapper.insert(options.wrapper.end(), {"-e", "inject=" + inject});
    return run_kaltomod(options);
  };
  TempDir first;
  ASSERT_TRUE(write_file(first.file("KALTO3.COD"), original));
  std::string log = first.file("strace.log");
  RunResult clean = run(first, log, "");
  ASSERT_EQ(clean.status, 0);
  auto driver_calls = numbered_calls(read_text(log));
  ASSERT_GE(calls(read_text(log), "write"), 1) << read_text(log);
  for (const auto& [name, nth] : driver_calls) {
    SCOPED_TRACE(name + " #" + std::to_string(nth));
    TempDir dir;
    ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), original));
    RunResult r = run(dir, dir.file("strace.log"),
                      name + ":signal=SIGKILL:when=" + std::to_string(nth));
    EXPECT_EQ(r.signal, SIGKILL);
    std::vector<std::uint8_t> after = read_file(dir.file("KALTO3.COD"));
    EXPECT_TRUE(after == original || after == edited);
  }
}

// W again over a file that another program made longer writes the image
// over it, then cuts it to the image's length in a call of its own: a kill
// between the two leaves the image followed by the end of the longer file.
// No order of writes in place avoids that; the README and the manual name it.
TEST_F(SaveFaults, AKillBeforeTheCutOfALongerFileLeavesTheImageAndItsTail) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "strace kills at the POSIX build's system calls";
  if (!unusable->empty()) GTEST_SKIP() << *unusable;
  TempDir dir;
  std::string path = dir.file("KALTO3.COD");
  const std::vector<std::uint8_t> original = make_sample_driver(SampleDriver{});
  ASSERT_TRUE(write_file(path, original));
  std::string log = dir.file("strace.log");
  LiveRun run;
  RunOptions options;
  options.args = {dir.path};
  options.input = kSampleEditKeys;
  options.wrapper = {"strace", "-f", "-qq", "-o", log, "-P", path, "-e", "trace=write,ftruncate",
                     "-e", "inject=ftruncate:signal=SIGKILL"};
  live_start(run, options);
  ASSERT_TRUE(live_wait_out(run, after_editor() + main_menu_screen()));
  std::vector<std::uint8_t> longer(original.size() + 700);
  for (std::size_t i = 0; i < longer.size(); ++i) longer[i] = static_cast<std::uint8_t>(i * 13 + 7);
  ASSERT_TRUE(write_file(path, longer));

  live_send(run, "W");
  const std::string changed =
      "\nKALTO3.COD was changed by another program since kaltomod read it: nothing was written\n"
      "W again writes over those changes; Q quits without saving\n";
  ASSERT_TRUE(live_wait_err(run, changed)) << run.result.err;
  live_send(run, "W");
  const RunResult& r = live_finish(run);
  EXPECT_EQ(r.signal, SIGKILL);
  std::string said = read_text(log);
  // The image's one write went through; the kill came on entry to the cut.
  EXPECT_EQ(calls(said, "write"), 1) << said;
  EXPECT_EQ(calls(said, "ftruncate"), 1) << said;
  std::vector<std::uint8_t> left = sample_driver_edited();
  left.insert(left.end(), longer.begin() + static_cast<std::ptrdiff_t>(left.size()), longer.end());
  EXPECT_EQ(read_file(path), left);
}

// A write cut short part-way (here by a file size limit of 8 KiB, as a
// full disk cuts it) is put back by a second write of the bytes as read
// over what was written. A kill on entry to that write leaves the pages
// that the failed write reached new and the rest old: with changes at both
// ends of a 64 KiB driver, neither as read nor as saved. The README and the
// manual name it.
TEST_F(SaveFaults, AKillWhileAFailedWriteIsPutBackLeavesItsPagesNew) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "strace kills at the POSIX build's system calls";
  if (!unusable->empty()) GTEST_SKIP() << *unusable;
  if (std::system("command -v prlimit >/dev/null 2>&1") != 0) GTEST_SKIP() << "no prlimit";
  SampleDriver large;
  large.size = 0xFFFF;
  large.graphics_offset = 0xFFF0;
  const std::vector<std::uint8_t> original = make_sample_driver(large);
  large.printer_map[0x9B - 0x20] = 0x5C;
  large.graphics[8] = 0xFE;
  const std::vector<std::uint8_t> saved = make_sample_driver(large);
  constexpr std::size_t kLimit = 8192;
  std::vector<std::uint8_t> torn(saved.begin(), saved.begin() + kLimit);
  torn.insert(torn.end(), original.begin() + kLimit, original.end());
  for (bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed at the put-back" : "put back");
    TempDir dir;
    std::string path = dir.file("KALTO3.COD");
    ASSERT_TRUE(write_file(path, original));
    std::string table = dir.file("edit.map");
    std::ofstream(table) << "printer 9B 5C\ngraphics 8 FE\n";
    std::string log = dir.file("strace.log");
    RunOptions options;
    options.args = {"--apply", table, dir.path};
    // The limit's signal ignored, as a full disk sends none: the write fails
    // with EFBIG.
    options.wrapper = {"sh", "-c", "trap '' XFSZ; exec \"$@\"", "sh", "prlimit",
                       "--fsize=" + std::to_string(kLimit), "strace", "-f", "-qq", "-o", log, "-P",
                       path, "-e", "trace=write,ftruncate"};
    if (killed) options.wrapper.insert(options.wrapper.end(), {"-e", "inject=write:signal=SIGKILL:when=3"});
    RunResult r = run_kaltomod(options);
    std::string said = read_text(log);
    EXPECT_EQ(calls(said, "write"), 3) << said;
    EXPECT_NE(said.find(", 65535) = " + std::to_string(kLimit)), std::string::npos) << said;
    if (killed) {
      EXPECT_EQ(r.signal, SIGKILL);
      EXPECT_EQ(read_file(path), torn);
    } else {
      std::string named = "kaltomod: " + upper(dir.path) + "\\KALTO3.COD";
      EXPECT_EQ(r.err, named + ": the write failed: " + std::strerror(EFBIG) + "\n" + named +
                           " was put back as kaltomod read it\n");
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(read_file(path), original);
    }
  }
}

// Standard input and output under the same injections, on the console's
// own calls: a call that a signal cut off before it moved anything is made
// again, and a write that moves nothing means the device is full.
class StreamFaults : public SaveFaults {
 protected:
  void SetUp() override {
    if (testing_windows_build() || testing_dos_build())
      GTEST_SKIP() << "strace injects failures into the POSIX build's system calls";
    if (!unusable->empty()) GTEST_SKIP() << *unusable;
  }

  // kaltomod with args under strace with these options, its log in log.
  static RunResult traced(const std::vector<std::string>& args, const std::string& log,
                          const std::vector<std::string>& strace) {
    RunOptions options;
    options.args = args;
    options.wrapper = {"strace", "-f", "-qq", "-o", log};
    options.wrapper.insert(options.wrapper.end(), strace.begin(), strace.end());
    return run_kaltomod(options);
  }
};

TEST_F(StreamFaults, AnInterruptedReadOrWriteIsMadeAgain) {
  TempDir dir;
  ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), make_sample_driver(SampleDriver{})));
  std::string keys = dir.file("keys");
  std::ofstream(keys) << kSampleEditKeys << "W";
  // The first key's read and the first reply line's, from a file.
  std::string log = dir.file("read.log");
  RunResult session =
      traced({dir.path}, log,
             {"-P", keys, "-e", "trace=read", "-e", "inject=read:error=EINTR:when=1..2", "sh",
              "-c", "exec \"$0\" \"$@\" < '" + keys + "'"});
  EXPECT_EQ(count(read_text(log), "(INJECTED)"), 2) << read_text(log);
  EXPECT_EQ(session.err, "");
  EXPECT_EQ(session.status, 0);
  EXPECT_EQ(read_file(dir.file("KALTO3.COD")), sample_driver_edited());

  RunOptions plain;
  plain.args = {"--version"};
  RunResult expected = run_kaltomod(plain);
  log = dir.file("write.log");
  RunResult version =
      traced({"--version"}, log, {"-e", "trace=write", "-e", "inject=write:error=EINTR:when=1"});
  EXPECT_EQ(count(read_text(log), "(INJECTED)"), 1) << read_text(log);
  EXPECT_EQ(version.out, expected.out);
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.status, 0);
}

TEST_F(StreamFaults, AWriteThatMovesNothingMeansTheDeviceIsFull) {
  TempDir dir;
  std::string log = dir.file("write.log");
  RunResult r =
      traced({"--version"}, log, {"-e", "trace=write", "-e", "inject=write:retval=0:when=1"});
  EXPECT_EQ(count(read_text(log), "(INJECTED)"), 1) << read_text(log);
  EXPECT_EQ(r.err, "kaltomod: error writing standard output: No space left on device\n");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
