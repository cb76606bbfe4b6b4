// --output FILE end to end: where each command's output goes, and that FILE
// is left whole, old or new.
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

// ---------------------------------------------------------------- --output

// A run whose standard output is compared byte for byte (DOS's CR LF kept).
RunResult run_raw(const std::vector<std::string>& args, const std::string& cwd = "") {
  RunOptions options;
  options.args = args;
  options.cwd = cwd;
  options.wrapper = {"env", "LC_ALL=C", "KALTOMOD_DOS_RAW_OUTPUT=1"};
  return run_kaltomod(options);
}

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// What each command writes goes to FILE instead of standard output, the
// very bytes, whether FILE was there (its old content replaced whole) or
// not; nothing else is left in its directory.
TEST(Output, FileHoldsExactlyWhatStandardOutputWouldCarry) {
  Driver d(odd_driver());
  const std::vector<std::vector<std::string>> commands = {
      {"--export"},
      {"--show"},
      {"--show", "--printer", "epson-germany"},
      {"--presets", "epson-germany"},
      {"--test-page", "--printer", "epson-germany", "--select"},
      {"--test-screen"},
  };
  // A symbolic link FILE, as "> FILE" follows it: the file it names takes
  // the output, and the link stays.
  const bool links = !testing_windows_build() && !testing_dos_build();
  enum class At { kNothing, kFile, kLink };
  for (const auto& command : commands) {
    for (At at : {At::kNothing, At::kFile, At::kLink}) {
      if (at == At::kLink && !links) continue;
      const bool there = at != At::kNothing;
      SCOPED_TRACE(command[0] + (command.size() > 1 ? " " + command[1] : "") +
                   (at == At::kFile ? ", over a file" : at == At::kLink ? ", through a link" : ""));
      std::vector<std::string> args = command;
      if (command[0] != "--presets") args.push_back(d.dir.path);
      RunResult plain = run_raw(args);
      ASSERT_EQ(plain.status, 0) << plain.err;
      std::string given = d.dir.file("OUT.TXT");
      std::string file = at == At::kLink ? d.dir.file("REAL.TXT") : given;
      if (at == At::kLink) std::filesystem::create_symlink("REAL.TXT", given);
      if (there) {
        ASSERT_TRUE(write_file(file, Bytes(5000, 'x')));
        if (!testing_windows_build() && !testing_dos_build()) chmod(file.c_str(), 0640);
      }
      args.insert(args.begin() + 1, {"--output", given});
      RunResult r = run_raw(args);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "");
      Bytes got = read_file(file);
      EXPECT_EQ(std::string(got.begin(), got.end()), plain.out);
      if (!testing_windows_build() && !testing_dos_build()) {
        // FILE's permissions where it was there; a new file's otherwise.
        struct stat st {};
        stat(file.c_str(), &st);
        mode_t mask = umask(0);
        umask(mask);
        EXPECT_EQ(st.st_mode & 07777, there ? 0640u : (0666u & ~mask));
      }
      if (at == At::kLink) {
        EXPECT_TRUE(std::filesystem::is_symlink(given));
        EXPECT_EQ(std::filesystem::read_symlink(given), "REAL.TXT");
        EXPECT_EQ(names_in(d.dir.path), (std::set<std::string>{"KALTO3.COD", "OUT.TXT", "REAL.TXT"}));
      } else {
        EXPECT_EQ(names_in(d.dir.path), (std::set<std::string>{"KALTO3.COD", "OUT.TXT"}));
      }
      std::filesystem::remove(given);
      std::filesystem::remove(file);
    }
  }
  EXPECT_EQ(d.now(), d.original);
}

// The driver file itself (under any name that leads to it) and a directory
// are refused: status 1, a line that says why, nothing written anywhere.
TEST(Output, RefusesTheDriverFileAndADirectory) {
  Driver d;
  std::filesystem::create_directory(d.dir.file("SUB"));
  struct Case {
    std::string file;
    std::string why;
  };
  std::vector<Case> cases = {
      {d.path, " is the driver file itself: --output does not write over it"},
      {d.dir.file("SUB"), " is a directory: --output needs a file"},
      {d.dir.path, " is a directory: --output needs a file"},
  };
  if (testing_windows_build() || testing_dos_build()) {
    // The same file under its name in another case.
    cases.push_back({d.dir.file("kalto3.cod"), " is the driver file itself: --output does not write over it"});
  } else {
    std::filesystem::create_symlink("KALTO3.COD", d.dir.file("LINK"));
    std::filesystem::create_hard_link(d.path, d.dir.file("HARD"));
    for (const char* other : {"LINK", "HARD"})
      cases.push_back({d.dir.file(other), " is the driver file itself: --output does not write over it"});
  }
  for (const Case& c : cases) {
    for (const char* command : {"--export", "--test-page"}) {
      SCOPED_TRACE(c.file + " " + command);
      std::set<std::string> before = names_in(d.dir.path);
      RunResult r = run_raw({command, "--output", c.file, d.dir.path});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "kaltomod: " + c.file + c.why + "\n");
      EXPECT_EQ(d.now(), d.original);
      EXPECT_EQ(names_in(d.dir.path), before);
    }
  }
}

// A new file that cannot be made (its directory is not there) is told,
// with status 1, and nothing is made.
TEST(Output, ANewFileThatCannotBeMadeIsTold) {
  Driver d;
  std::string file = d.dir.file("NONE/OUT.TXT");
  RunResult r = run_raw({"--export", "--output", file, d.dir.path});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  const std::string said = "kaltomod: " + file + ": can't make a new file beside it: ";
  EXPECT_EQ(r.err.rfind(said, 0), 0u) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_EQ(names_in(d.dir.path), std::set<std::string>{"KALTO3.COD"});
}

// A device is written directly: a FIFO's reader gets the bytes (POSIX); the
// null device takes them and no file is made (everywhere).
TEST(Output, ADeviceIsWrittenDirectly) {
  Driver d;
  std::string null = testing_windows_build() || testing_dos_build() ? "NUL" : "/dev/null";
  RunResult r = run_raw({"--test-page", "--output", null, d.dir.path}, d.dir.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(names_in(d.dir.path), std::set<std::string>{"KALTO3.COD"});
  if (testing_windows_build() || testing_dos_build()) return;
  std::string fifo = d.dir.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    got = text.str();
  });
  r = run_raw({"--test-page", "--output", fifo, d.dir.path});
  reader.join();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(got, run_raw({"--test-page", d.dir.path}).out);
  EXPECT_EQ(names_in(d.dir.path), (std::set<std::string>{"KALTO3.COD", "fifo"}));
}

// A failure anywhere on the way (the write, the flush to disk, the close,
// the rename) is told, with status 1, and leaves FILE as it was (or not
// there) and no new file beside it; a device that fails is told too.
TEST(Output, AFailureLeavesNoPartialFile) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "strace injects failures into the POSIX build's system calls";
  if (std::system("strace -qq -o /dev/null -e inject=fsync:error=EIO true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "strace cannot inject faults here";
  struct Case {
    const char* fault;  // strace inject=
    std::string said;   // after "kaltomod: FILE"
  };
  const Case cases[] = {
      {"write:error=ENOSPC:when=1", ": the write failed: " + std::string(std::strerror(ENOSPC))},
      {"fsync:error=EIO:when=1", ": the flush to disk failed: " + std::string(std::strerror(EIO))},
      {"rename:error=EXDEV:when=1",
       ": can't put the new file in its place: " + std::string(std::strerror(EXDEV))},
  };
  for (const Case& c : cases) {
    for (bool there : {false, true}) {
      SCOPED_TRACE(std::string(c.fault) + (there ? ", over a file" : ""));
      Driver d;
      std::string file = d.dir.file("OUT.TXT");
      if (there) {
        ASSERT_TRUE(write_file(file, Bytes{'o', 'l', 'd'}));
      }
      TempDir logs;
      RunOptions options;
      options.args = {"--export", "--output", file, d.dir.path};
      // LeakSanitizer cannot work in a process that strace traces; the last
      // setting of an option wins.
      const char* asan = std::getenv("ASAN_OPTIONS");
      options.wrapper = {"env", "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0",
                         "strace", "-f", "-qq", "-o", logs.file("log"), "-e",
                         "trace=write,fsync,rename", "-e", std::string("inject=") + c.fault};
      RunResult r = run_kaltomod(options);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "kaltomod: " + file + c.said + "\nkaltomod: " + file + ": nothing was written\n");
      if (there) {
        EXPECT_EQ(read_file(file), (Bytes{'o', 'l', 'd'}));
      }
      std::set<std::string> left = {"KALTO3.COD"};
      if (there) left.insert("OUT.TXT");
      EXPECT_EQ(names_in(d.dir.path), left);
    }
  }
  if (!std::filesystem::exists("/dev/full")) return;
  Driver d;
  RunResult r = run_raw({"--export", "--output", "/dev/full", d.dir.path});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kaltomod: /dev/full: the write failed: " + std::string(std::strerror(ENOSPC)) + "\n");
}

}  // namespace
