// Saving under real system-call failures, injected by strace on the driver
// file's own calls: a failed save never ends the run, says what failed and
// leaves the menu waiting; the next W starts over and saves the edited image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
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
  EXPECT_EQ(r.status, 0);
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

INSTANTIATE_TEST_SUITE_P(
    Faults, SaveFaults,
    ::testing::Values(
        FaultCase{"WriteFails", {"write:error=ENOSPC:when=1"}, 1, "WW", kNoSpace, true, 2},
        FaultCase{"FsyncFails", {"fsync:error=EIO:when=1"}, 1, "WW", kIoError, true, 2},
        FaultCase{"CloseFails", {"close:error=EIO:when=1"}, 1, "WW", kCloseFailed, true, 2},
        // A file that cannot be synced at all holds what was written: a
        // failed save there would leave no W that could ever succeed.
        FaultCase{"FsyncUnsupported", {"fsync:error=EINVAL:when=1"}, 1, "W", "", true, 1},
        FaultCase{"RewindFails", {"lseek:error=EIO:when=1"}, 1, "WW", kIoError, true, 1},
        // A second failure, of another call, on the retry.
        FaultCase{"WriteFailsOnRetry",
                  {"fsync:error=EIO:when=1", "write:error=ENOSPC:when=2"}, 2,
                  "WWW", kIoError + kNoSpace, true, 3},
        FaultCase{"CloseFailsTwice", {"close:error=EIO:when=1..2"}, 2, "WWW",
                  kCloseFailed + kCloseFailed, true, 3},
        // The first failed save closed the file; opening it again fails once.
        FaultCase{"ReopenFailsAfterWrite",
                  {"write:error=ENOSPC:when=1", "openat:error=EACCES:when=2"}, 2,
                  "WWW", kNoSpace + kReopenFailed, true, 2},
        FaultCase{"ReopenFailsAfterClose",
                  {"close:error=EIO:when=1", "openat:error=EACCES:when=2"}, 2,
                  "WWW", kCloseFailed + kReopenFailed, true, 2},
        // Q after a failed save still quits cleanly and writes nothing more;
        // what the failed save had written stays.
        FaultCase{"QuitAfterWriteFails", {"write:error=ENOSPC:when=1"}, 1, "WQ", kNoSpace, false, 1},
        FaultCase{"QuitAfterCloseFails", {"close:error=EIO:when=1"}, 1, "WQ", kCloseFailed, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
