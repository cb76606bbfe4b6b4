// The commands on drivers they cannot use: missing, read-only, locked or
// damaged; what each says and that nothing is written.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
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
// run under wrapper: each reads it as on a writable one, and so does a dry
// run of --apply; --apply says that it cannot open the file for writing,
// and why, and writes nothing. The interactive program shows the not-found
// screen and says on standard error that the file is there, and why.
void read_only_driver(const Driver& d, const std::vector<std::string>& wrapper, const std::string& why) {
  const std::vector<std::vector<std::string>> readers = {
      {"--show"}, {"--show", "--printer", "roman8"}, {"--export"}, {"--test-page"}, {"--test-screen"},
      {"--apply", "epson-germany", "--dry-run"}};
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
  RunOptions options;
  options.args = {"--apply", "epson-germany", d.dir.path};
  options.wrapper = wrapper;
  RunResult r = run_kaltomod(options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "kaltomod: " + d.shown() + ": can't open it for writing: " + why + "\n");

  options.args = {d.dir.path};
  options.input = "W";
  r = run_kaltomod(options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, banner() + not_found_text());
  EXPECT_EQ(r.err, "kaltomod: " + d.shown() + " is there but can't be opened for writing: " + why + "\n");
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

const std::string kLocked = "KALTO3.COD is locked by another program or kaltomod session; end that one first\n";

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

// A lock that another program holds (flock -x, here the test itself): the
// message cannot say whose it is. Every run that opens the file is refused,
// a dry run of --apply among them.
TEST(ReadOnlyCommands, RefuseAFileLockedByAnotherProgram) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "flock is the POSIX host's; DOS has no locks without SHARE";
  Driver d;
  int fd = open(d.path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  const std::vector<std::string> runs[] = {
      {}, {"--show"}, {"--export"}, {"--apply", "epson-germany"}, {"--apply", "epson-germany", "--dry-run"}};
  for (const std::vector<std::string>& command : runs) {
    SCOPED_TRACE(command.empty() ? "session" : command.back());
    std::vector<std::string> args = command;
    args.push_back(d.dir.path);
    RunResult r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, command.empty() ? banner() : "");
    EXPECT_EQ(r.err, kLocked);
  }
  close(fd);
  EXPECT_EQ(d.now(), d.original);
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
  // A dry run writes nothing: it reads beside the --show.
  RunResult dry = run({"--apply", "epson-germany", "--dry-run", d.dir.path});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.err, "");
  EXPECT_TRUE(dry.out.ends_with("Dry run: nothing written.\n")) << dry.out;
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

}  // namespace
