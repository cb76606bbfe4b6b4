// What happens around the program never damages the driver file: closed or
// failing standard streams, a second session, another program changing the
// file between load and W, names that hide the file, a full file system.
// Each case runs the built kaltomod on a temp driver file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "sample_driver.h"
#include "sample_edit.h"
#include "screens.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const Bytes kOriginal = make_sample_driver(SampleDriver{});
const std::string kEdit = kSampleEditKeys;
const std::string kEndOfInput = "kaltomod: end of input, quitting without saving\n";
const std::string kChanged =
    "\nKALTO3.COD was changed by another program since kaltomod read it: nothing was written\n"
    "W again writes over those changes; Q quits without saving\n";
const std::string kLocked = "KALTO3.COD is open in another kaltomod session; end that one first\n";

std::string output_error(const char* why) {
  return std::string("kaltomod: error writing standard output: ") + why + "\n";
}

// kaltomod with its standard streams as the shell redirection says.
std::vector<std::string> redirected(const std::string& redirection) {
  return {"/bin/sh", "-c", "exec \"$0\" \"$@\" " + redirection};
}

struct StreamCase {
  const char* what;
  const char* redirection;
  std::string keys;
  bool out_shown;  // standard output reaches the test
  std::string err;
  int status;
  bool saved;  // else the file is unchanged
};

// A closed stream's descriptor is not given to the driver file: the
// screens never reach it, whatever the session does.
TEST(StandardStreams, AClosedOrFailingStreamNeverReachesTheFile) {
  if (testing_windows_build())
    GTEST_SKIP() << "the descriptors that the shell closes are the host's; Wine gives the "
                    "Windows program handles of its own";
  if (testing_dos_build())
    GTEST_SKIP() << "the descriptors that the shell closes are the host's; under DOSBox the "
                    "program's handles are files that LAUNCH.COM opens";
  const std::string bad_fd = output_error("Bad file descriptor");
  const std::string full = output_error("No space left on device");
  const StreamCase cases[] = {
      // No key can arrive on a closed standard input: the input has ended.
      {"stdin closed", "<&-", "W", true, kEndOfInput, 1, false},
      {"stdout closed, Q", ">&-", kEdit + "Q", false, bad_fd, 1, false},
      {"stdout closed, W", ">&-", kEdit + "W", false, bad_fd, 1, true},
      {"stderr closed, Q", "2>&-", kEdit + "Q", true, "", 0, false},
      {"stderr closed, W", "2>&-", kEdit + "W", true, "", 0, true},
      {"stdout on a full device, Q", ">/dev/full", kEdit + "Q", false, full, 1, false},
      {"stdout on a full device, W", ">/dev/full", kEdit + "W", false, full, 1, true},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), kOriginal));
    RunOptions options;
    options.args = {dir.path};
    options.input = c.keys;
    options.wrapper = redirected(c.redirection);
    RunResult r = run_kaltomod(options);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    if (c.out_shown) {
      EXPECT_TRUE(r.out.starts_with(banner()));
    } else {
      EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(read_file(dir.file("KALTO3.COD")), c.saved ? sample_driver_edited() : kOriginal);
  }
}

// At the menu a closed standard input is the end of the keys, but --apply -
// must read a whole table file there: a closed one is a file it cannot
// read, not an empty one.
TEST(StandardStreams, ApplyFromAClosedStandardInputCannotReadIt) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "the descriptors that the shell closes are the host's";
  struct Case {
    const char* redirection;
    const char* out_end;
    std::string err;
    int status;
  };
  const Case cases[] = {
      {"<&-", "", "kaltomod: standard input: Bad file descriptor\n", 2},
      {"</dev/null", "already holds every entry of standard input.\n", "", 0},
  };
  TempDir dir;
  ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), kOriginal));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.redirection);
    RunOptions options;
    options.args = {"--apply", "-", dir.path};
    options.wrapper = redirected(c.redirection);
    RunResult r = run_kaltomod(options);
    EXPECT_TRUE(r.out.ends_with(c.out_end)) << r.out;
    EXPECT_EQ(r.out.empty(), *c.out_end == '\0') << r.out;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(read_file(dir.file("KALTO3.COD")), kOriginal);
  }
}

TEST(StandardStreams, FailedInformationalOutputEndsWithStatusOne) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "/dev/full is the host's device";
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    RunOptions options;
    options.args = {option};
    options.wrapper = redirected(">/dev/full");
    RunResult r = run_kaltomod(options);
    EXPECT_EQ(r.err, output_error("No space left on device"));
    EXPECT_EQ(r.status, 1);
  }
}

// One session per file: a second is refused before its menu, and the
// first one's save is intact.
TEST(OneSession, ASecondSessionOnTheFileIsRefused) {
  if (testing_dos_build())
    GTEST_SKIP() << "DOS has no locks without SHARE, and runs one program at a time";
  TempDir dir;
  ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), kOriginal));
  LiveRun first;
  RunOptions options;
  options.args = {dir.path};
  live_start(first, options);
  ASSERT_TRUE(live_wait_out(first, "Enter selection: "));

  options.input = kEdit + "W";
  RunResult second = run_kaltomod(options);
  EXPECT_EQ(second.out, banner());
  EXPECT_EQ(second.err, kLocked);
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(read_file(dir.file("KALTO3.COD")), kOriginal);

  live_send(first, kEdit + "W");
  const RunResult& r = live_finish(first);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir.file("KALTO3.COD")), sample_driver_edited());
}

// A live run on dir's driver file, input sent at once.
void start_in(LiveRun& run, const TempDir& dir, const std::string& input,
              const std::vector<std::string>& wrapper = {}) {
  RunOptions options;
  options.args = {dir.path};
  options.input = input;
  options.wrapper = wrapper;
  live_start(run, options);
}

struct ChangeCase {
  const char* what;
  void (*change)(const std::string& path, const Bytes& other);
  Bytes other;
};

void write_in_place(const std::string& path, const Bytes& other) {
  ASSERT_TRUE(write_file(path, other));
}

void rename_over(const std::string& path, const Bytes& other) {
  std::string next = path + ".new";
  ASSERT_TRUE(write_file(next, other));
  fs::rename(next, path);
}

Bytes other_program_file(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + 7);
  return bytes;
}

// A new file renamed over the driver: the W that finds it takes its lock
// for the session, so that a second session on it is refused until the
// first one ends.
TEST(OneSession, TheLockMovesToAFileRenamedOverTheDriver) {
  if (testing_dos_build())
    GTEST_SKIP() << "DOS has no locks without SHARE, and runs one program at a time";
  TempDir dir;
  std::string path = dir.file("KALTO3.COD");
  ASSERT_TRUE(write_file(path, kOriginal));
  LiveRun first;
  start_in(first, dir, kEdit);
  ASSERT_TRUE(live_wait_out(first, after_editor() + main_menu_screen()));
  const Bytes other = other_program_file(700);
  rename_over(path, other);
  live_send(first, "W");
  ASSERT_TRUE(live_wait_err(first, kChanged)) << first.result.err;

  for (const std::vector<std::string>& args : {std::vector<std::string>{dir.path},
                                               {"--show", dir.path}}) {
    SCOPED_TRACE(args[0]);
    RunOptions options;
    options.args = args;
    options.input = kEdit + "W";
    RunResult second = run_kaltomod(options);
    EXPECT_EQ(second.out, args.size() == 1 ? banner() : "");
    EXPECT_EQ(second.err, kLocked);
    EXPECT_EQ(second.status, 1);
  }
  EXPECT_EQ(read_file(path), other);

  live_send(first, "W");
  const RunResult& r = live_finish(first);
  EXPECT_EQ(r.err, kChanged);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(path), sample_driver_edited());
}

// Another program's change between load and W: the first W writes nothing
// and says so, the second writes exactly the session's image.
TEST(ChangeCheck, AFileChangedSinceTheLoadIsWrittenOnlyOnTheSecondW) {
  if (testing_dos_build())
    GTEST_SKIP() << "DOS runs one program at a time, and the DOS wrapper takes all of standard "
                    "input before DOSBox starts: no session stays open for another program";
  const ChangeCase cases[] = {
      {"rewritten in place, longer", write_in_place, other_program_file(1038)},
      {"truncated", write_in_place, Bytes(kOriginal.begin(), kOriginal.begin() + 100)},
      {"same length, one byte changed", write_in_place,
       [] {
         Bytes b = kOriginal;
         b[0x1F0] ^= 1;
         return b;
       }()},
      {"replaced by rename", rename_over, kOriginal},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string path = dir.file("KALTO3.COD");
    ASSERT_TRUE(write_file(path, kOriginal));
    LiveRun run;
    start_in(run, dir, kEdit);
    ASSERT_TRUE(live_wait_out(run, after_editor() + main_menu_screen()));
    c.change(path, c.other);

    live_send(run, "W");
    ASSERT_TRUE(live_wait_err(run, kChanged)) << run.result.err;
    EXPECT_EQ(read_file(path), c.other);
    live_send(run, "W");
    const RunResult& r = live_finish(run);
    EXPECT_EQ(r.err, kChanged);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.ends_with(main_menu_screen() + "WW"));
    EXPECT_EQ(read_file(path), sample_driver_edited());
  }
}

// The reopen after a failed close finds another file at the path: nothing
// is written over it until the next W.
TEST(ChangeCheck, TheReopenAfterAFailedCloseChecksTheFile) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "strace injects into the POSIX build's system calls";
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
  // LeakSanitizer cannot work in a process that strace traces; the last
  // setting of an option wins.
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string asan_options = asan && *asan ? std::string(asan) + ":detect_leaks=0" : "detect_leaks=0";
  setenv("ASAN_OPTIONS", asan_options.c_str(), 1);
  TempDir dir;
  std::string path = dir.file("KALTO3.COD");
  ASSERT_TRUE(write_file(path, kOriginal));
  LiveRun run;
  start_in(run, dir, kEdit + "W",
           {"strace", "-f", "-qq", "-o", "/dev/null", "-P", path, "-e", "trace=close", "-e",
            "inject=close:error=EIO:when=1"});
  const std::string close_failed = "Can't close output file\n.: Input/output error\n";
  ASSERT_TRUE(live_wait_err(run, close_failed)) << run.result.err;
  const Bytes other = other_program_file(700);
  rename_over(path, other);
  live_send(run, "W");
  ASSERT_TRUE(live_wait_err(run, close_failed + kChanged)) << run.result.err;
  EXPECT_EQ(read_file(path), other);
  live_send(run, "W");
  const RunResult& r = live_finish(run);
  EXPECT_EQ(r.err, close_failed + kChanged);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(path), sample_driver_edited());
}

// A name that is no regular file does not hide the driver file under
// another case of its name.
TEST(Lookup, ANameThatIsNoRegularFileDoesNotHideTheFile) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "Windows and DOS file systems hold no two names that differ in case only";
  for (const char* what : {"directory", "dangling symlink"}) {
    SCOPED_TRACE(what);
    TempDir dir;
    if (std::string(what) == "directory") fs::create_directory(dir.file("KALTO3.COD"));
    else fs::create_symlink(dir.file("missing"), dir.file("KALTO3.COD"));
    ASSERT_TRUE(write_file(dir.file("kalto3.cod"), kOriginal));
    RunOptions options;
    options.args = {dir.path};
    options.input = kEdit + "W";
    RunResult r = run_kaltomod(options);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir.file("kalto3.cod")), sample_driver_edited());
  }
}

// One driver shared by several directories through symbolic links, with
// relative and absolute targets: W writes through the link into the file it
// names, and the link stays a link.
TEST(Lookup, ADriverThatIsASymbolicLinkIsSavedThroughIt) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "symbolic links are the POSIX build's";
  TempDir dir;
  fs::create_directory(dir.file("shared"));
  const std::string target = dir.file("shared/KALTO3.COD");
  for (const std::string& link_to : {std::string("../shared/KALTO3.COD"), target}) {
    SCOPED_TRACE(link_to);
    ASSERT_TRUE(write_file(target, kOriginal));
    const std::string user = dir.file(link_to == target ? "absolute" : "relative");
    fs::create_directory(user);
    const std::string link = user + "/KALTO3.COD";
    fs::create_symlink(link_to, link);
    RunOptions options;
    options.args = {user};
    options.input = kEdit + "W";
    RunResult r = run_kaltomod(options);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(target), sample_driver_edited());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), link_to);
  }
}

// A real full file system: a sparse driver file on a small tmpfs, filled
// up, so that the write of the image stops part-way with ENOSPC.
TEST(FullDisk, AWriteCutShortByAFullFileSystemIsUndone) {
  if (testing_windows_build())
    GTEST_SKIP() << "under Wine a full host file system reaches the Windows C runtime as EINVAL "
                    "on every write, the undo's too; the Windows build's torn saves are tested "
                    "on the in-memory file (save_test)";
  if (testing_dos_build())
    GTEST_SKIP() << "DOSBox takes a write to a full host file system as done: the failure never "
                    "reaches DOS; the undo is every build's, tested on the in-memory file "
                    "(save_test)";
  TempDir dir;
  std::string mount = dir.file("small");
  fs::create_directory(mount);
  std::string command = "mount -t tmpfs -o size=64k tmpfs '" + mount + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here (needs root, or a mount namespace)";
  struct Unmount {
    std::string at;
    ~Unmount() { (void)std::system(("umount '" + at + "'").c_str()); }
  } unmount{mount};

  // The tables in the first page, the rest a hole that the write must fill.
  SampleDriver driver;
  driver.graphics_offset = 0xFF00;
  driver.size = 65520;
  Bytes full_image = make_sample_driver(driver);
  Bytes original(full_image.begin(), full_image.begin() + 0x200);
  original.resize(driver.size, 0);
  std::copy(full_image.begin() + 0xFF00, full_image.begin() + 0xFF0A, original.begin() + 0xFF00);
  std::string path = mount + "/KALTO3.COD";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(original.data()), 0x200);
    out.seekp(0xFF00);
    out.write(reinterpret_cast<const char*>(original.data() + 0xFF00), 10);
    out.seekp(static_cast<std::streamoff>(driver.size - 1));
    out.put(0);
  }
  ASSERT_EQ(read_file(path), original);
  {
    std::ofstream filler(mount + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
  }

  RunOptions options;
  options.args = {mount};
  options.input = "B0AA\nQA5C 9B\nQ\nWQ";
  RunResult r = run_kaltomod(options);
  EXPECT_EQ(r.err, "\n: No space left on device\nKALTO3.COD was put back as kaltomod read it\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(path), original);
}

}  // namespace
