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

bool posix_build() { return !testing_windows_build() && !testing_dos_build(); }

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

// What FILE is, when the system cannot tell, is told in its words, and
// nothing is made.
TEST(Output, WhatTheFileIsCannotBeTold) {
  if (!posix_build()) GTEST_SKIP() << "links and paths of the POSIX build";
  Driver d;
  std::filesystem::create_symlink("LOOP", d.dir.file("LOOP"));
  const std::pair<std::string, int> cases[] = {{d.dir.file("LOOP"), ELOOP}, {d.path + "/OUT.TXT", ENOTDIR}};
  for (const auto& [file, error] : cases) {
    SCOPED_TRACE(file);
    RunResult r = run_raw({"--export", "--output", file, d.dir.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kaltomod: " + file + ": " + std::strerror(error) + "\n");
    EXPECT_EQ(names_in(d.dir.path), (std::set<std::string>{"KALTO3.COD", "LOOP"}));
  }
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

const std::string kIsDriver = " is the driver file itself: --output does not write over it\n";

// No command writes a file of the driver's name, in any case and any
// directory (a second one would hide the driver from every later run), nor
// a file that a kaltomod session holds: the driver's own refusal, status 1.
TEST(Output, NeverWritesAFileOfTheDriversNameOrOneASessionHolds) {
  Driver d;
  TempDir other;
  ASSERT_TRUE(write_file(other.file("kalto3.cod"), Bytes{'o', 'l', 'd'}));
  struct Case {
    std::vector<std::string> args;
    std::string file;
    std::string cwd;
  };
  std::vector<Case> cases = {
      {{"--presets", "cp437"}, "KALTO3.COD", d.dir.path},
      {{"--presets", "cp437"}, "kalto3.cod", d.dir.path},
      {{"--presets", "cp437"}, other.file("KALTO3.COD"), ""},
      {{"--export", d.dir.path}, other.file("kalto3.cod"), ""},
      {{"--test-screen", d.dir.path}, other.file("Kalto3.Cod"), ""},
  };
  if (testing_windows_build()) {
    // Windows drops a name's last dots and blanks.
    cases.push_back({{"--presets", "cp437"}, other.file("KALTO3.COD."), ""});
  } else if (testing_dos_build()) {
    // DOS cuts a name to 8.3.
    cases.push_back({{"--presets", "cp437"}, other.file("KALTO3.CODE"), ""});
  }
  if (posix_build()) {
    // Beside a driver found under another case, where it would come first.
    std::filesystem::create_directory(other.file("lc"));
    ASSERT_TRUE(write_file(other.file("lc/kalto3.cod"), d.original));
    cases.push_back({{"--export", other.file("lc")}, other.file("lc/KALTO3.COD"), ""});
    // A link to such a name, there or yet to be made.
    std::filesystem::create_symlink(d.path, other.file("TO_DRIVER"));
    std::filesystem::create_symlink("nowhere/KALTO3.COD", other.file("TO_NONE"));
    cases.push_back({{"--presets", "cp437"}, other.file("TO_DRIVER"), ""});
    cases.push_back({{"--presets", "cp437"}, other.file("TO_NONE"), ""});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " --output " + c.file);
    std::vector<std::string> args = c.args;
    args.insert(args.begin() + 1, {"--output", c.file});
    std::set<std::string> before = names_in(other.path);
    RunResult r = run_raw(args, c.cwd);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kaltomod: " + c.file + kIsDriver);
    EXPECT_EQ(d.now(), d.original);
    EXPECT_EQ(read_file(other.file("kalto3.cod")), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(names_in(other.path), before);
  }
  if (posix_build()) {
    EXPECT_EQ(names_in(other.file("lc")), std::set<std::string>{"kalto3.cod"});
  }
  // A name a letter off at either end is any file's.
  for (const char* near : {"XALTO3.COD", "KALTO3.COX", "KALTO3.CO"}) {
    SCOPED_TRACE(near);
    RunResult r = run_raw({"--presets", "cp437", "--output", other.file(near)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(other.file(near)));
  }
  if (testing_dos_build()) return;  // no locks without SHARE
  // Under another name (a copy a session runs on), held by the session.
  LiveRun session;
  RunOptions options;
  options.args = {other.path};
  ASSERT_TRUE(write_file(other.file("KALTO3.COD"), d.original));
  std::filesystem::remove(other.file("kalto3.cod"));
  live_start(session, options);
  ASSERT_TRUE(live_wait_out(session, "Enter selection: "));
  std::string held = other.file("KALTO3.COD");
  std::string alias = other.file("HELD.TXT");
  if (posix_build()) {
    std::filesystem::create_hard_link(held, alias);
  } else {
    // Wine's hard links are the host's.
    ASSERT_EQ(link(held.c_str(), alias.c_str()), 0);
  }
  RunResult r = run_raw({"--presets", "cp437", "--output", alias});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kaltomod: " + alias + kIsDriver);
  EXPECT_EQ(read_file(held), d.original);
  live_send(session, "Q");
  EXPECT_EQ(live_finish(session).status, 0);
  // With the session gone, the same file is anyone's to write.
  r = run_raw({"--presets", "cp437", "--output", alias});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(alias), read_file(held));
  EXPECT_NE(read_file(held), d.original);
}

// A FILE the runner may not write is refused as "> FILE" refuses it, in
// the system's own words, and left as it is; root writes a mode 444 FILE,
// as "> FILE" does.
TEST(Output, AFileThatMayNotBeWrittenIsRefusedAsTheShellRefusesIt) {
  if (testing_dos_build())
    GTEST_SKIP() << "DOSBox gives a host file no read-only attribute (OutputBegin shows DOS's rule)";
  Driver d;
  std::filesystem::permissions(d.dir.path, std::filesystem::perms::all);
  std::string file = d.dir.file("OUT.TXT");
  const Bytes old{'o', 'l', 'd'};
  ASSERT_TRUE(write_file(file, old));
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  std::vector<std::string> wrapper;
  std::string why;
  if (posix_build() && !unprivileged_wrapper(wrapper, why)) GTEST_SKIP() << why;
  RunOptions options;
  options.args = {"--export", "--output", file, d.dir.path};
  options.wrapper = wrapper;
  RunResult r = run_kaltomod(options);
  const std::string denied = testing_dos_build() ? "Access denied" : std::strerror(EACCES);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "kaltomod: " + file + ": can't open it for writing: " + denied + "\n");
  EXPECT_EQ(read_file(file), old);
  EXPECT_EQ(names_in(d.dir.path), (std::set<std::string>{"KALTO3.COD", "OUT.TXT"}));
  if (!posix_build() || geteuid() != 0) return;
  r = run_raw({"--export", "--output", file, d.dir.path});
  EXPECT_EQ(r.status, 0) << r.err;
  Bytes got = read_file(file);
  EXPECT_EQ(std::string(got.begin(), got.end()), run_raw({"--export", d.dir.path}).out);
}

struct stat stat_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st;
}

// What "> FILE" keeps, kept: every name of FILE shows the new output, its
// owner, group and mode stay, a link stays a link, and a link that leads
// nowhere gets its file made where it leads.
TEST(Output, KeepsEveryNameOwnerAndModeOfTheFile) {
  EXPECT_NE(run({"--help"}).out.find("a FILE of one name, the runner's own, or a new one, is\n"
                                          "                   written whole or not at all, any other once the whole\n"
                                          "                   output is ready;"),
            std::string::npos);
  if (testing_dos_build()) GTEST_SKIP() << "DOS has neither links nor owners";
  Driver d;
  std::string expected = run_raw({"--export", d.dir.path}).out;
  TempDir out;
  struct Case {
    const char* what;
    void (*make)(const TempDir&);
    std::vector<const char*> names;  // each of which must show the output
    bool same_file;                  // FILE is the file it was, written in place
  };
  const Case cases[] = {
      {"a second hard link",
       [](const TempDir& t) {
         write_file(t.file("OUT"), Bytes(100, 'x'));
         link(t.file("OUT").c_str(), t.file("OTHER").c_str());
       },
       {"OUT", "OTHER"},
       true},
      {"a link to a file",
       [](const TempDir& t) {
         write_file(t.file("REAL"), Bytes(100, 'x'));
         symlink("REAL", t.file("OUT").c_str());
       },
       {"OUT", "REAL"},
       false},
      {"a link to no file yet", [](const TempDir& t) { symlink("REAL", t.file("OUT").c_str()); }, {"OUT", "REAL"},
       false},
      {"another group of the runner's",
       [](const TempDir& t) {
         write_file(t.file("OUT"), Bytes(100, 'x'));
         if (chown(t.file("OUT").c_str(), static_cast<uid_t>(-1), 65534) != 0) return;
       },
       {"OUT"},
       false},
      {"another owner",
       [](const TempDir& t) {
         write_file(t.file("OUT"), Bytes(100, 'x'));
         if (chown(t.file("OUT").c_str(), 65534, 65534) != 0) return;
       },
       {"OUT"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Windows' hard links are the host's; its links and owners are not.
    if (!posix_build() && std::strcmp(c.what, "a second hard link") != 0) continue;
    std::filesystem::remove_all(out.path);
    std::filesystem::create_directory(out.path);
    c.make(out);
    bool link = std::filesystem::is_symlink(out.file("OUT"));
    struct stat before {};
    bool there = stat(out.file("OUT").c_str(), &before) == 0;
    if (there && posix_build()) {
      ASSERT_EQ(chmod(out.file("OUT").c_str(), 0604), 0);
    }
    std::set<std::string> names = names_in(out.path);
    // The room the output waits in before it goes into FILE has no name.
    TempDir rooms;
    RunOptions options;
    options.args = {"--export", "--output", out.file("OUT"), d.dir.path};
    options.wrapper = {"env", "LC_ALL=C", "TMPDIR=" + rooms.path};
    RunResult r = run_kaltomod(options);
    if (posix_build()) {
      EXPECT_TRUE(std::filesystem::is_empty(rooms.path));
    }
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const char* name : c.names) {
      Bytes got = read_file(out.file(name));
      EXPECT_EQ(std::string(got.begin(), got.end()), expected) << name;
    }
    EXPECT_EQ(std::filesystem::is_symlink(out.file("OUT")), link);
    struct stat after = stat_of(out.file("OUT"));
    if (there && !posix_build()) {
      EXPECT_EQ(after.st_ino, before.st_ino);
    } else if (there) {
      if (c.same_file) {
        EXPECT_EQ(after.st_ino, before.st_ino);
      }
      EXPECT_EQ(after.st_uid, before.st_uid);
      EXPECT_EQ(after.st_gid, before.st_gid);
      EXPECT_EQ(after.st_mode & 07777, 0604u);
    }
    if (!there && posix_build()) {
      // Made where the link leads as "> FILE" makes it: a new file's mode.
      mode_t mask = umask(0);
      umask(mask);
      EXPECT_EQ(after.st_mode & 07777, 0666u & ~mask);
    }
    names.insert(c.names.begin(), c.names.end());
    EXPECT_EQ(names_in(out.path), names);
  }
}

// A FILE whose group the runner may not give a new file is written in
// place, its group kept, and the new file tried first is not left.
TEST(Output, AGroupTheRunnerMayNotGiveIsKeptInPlace) {
  if (!posix_build()) GTEST_SKIP() << "groups of the POSIX build";
  std::vector<std::string> wrapper;
  std::string why;
  if (!unprivileged_wrapper(wrapper, why)) GTEST_SKIP() << why;
  if (wrapper.empty()) GTEST_SKIP() << "needs root to give a file of the test user a group of root's";
  Driver d;
  TempDir out;
  ASSERT_EQ(chown(out.path.c_str(), 65534, 65534), 0);
  std::filesystem::permissions(d.dir.path, std::filesystem::perms::all);
  std::string file = out.file("OUT");
  ASSERT_TRUE(write_file(file, Bytes(100, 'x')));
  ASSERT_EQ(chown(file.c_str(), 65534, 0), 0);
  struct stat before = stat_of(file);
  RunOptions options;
  options.args = {"--export", "--output", file, d.dir.path};
  options.wrapper = wrapper;
  RunResult r = run_kaltomod(options);
  EXPECT_EQ(r.status, 0) << r.err;
  struct stat after = stat_of(file);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_gid, 0u);
  Bytes got = read_file(file);
  EXPECT_EQ(std::string(got.begin(), got.end()), run_raw({"--export", d.dir.path}).out);
  EXPECT_EQ(names_in(out.path), std::set<std::string>{"OUT"});
}

// Into FILE itself, only the whole output goes: a failure before it is
// ready leaves FILE as it was; one while it goes in says FILE may be
// part-written.
TEST(Output, AFailureWritingIntoTheFileItselfSaysWhatItHolds) {
  if (!posix_build()) GTEST_SKIP() << "strace injects failures into the POSIX build's system calls";
  if (std::system("strace -qq -o /dev/null -e inject=fsync:error=EIO true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "strace cannot inject faults here";
  struct Case {
    const char* fault;
    std::string said;
    bool unchanged;
  };
  const Case cases[] = {
      {"write:error=ENOSPC:when=1",
       ": the write failed: " + std::string(std::strerror(ENOSPC)) + "\nkaltomod: FILE: nothing was written", true},
      // The output goes to its room in one write, then into FILE a piece
      // at a time: the third write is the second piece.
      {"write:error=ENOSPC:when=3",
       ": the write failed: " + std::string(std::strerror(ENOSPC)) + "\nkaltomod: FILE may be part-written", false},
      // The output goes to its room in one write, then into FILE a piece
      // at a time: the third write is the second piece.
      {"write:error=ENOSPC:when=3",
       ": the write failed: " + std::string(std::strerror(ENOSPC)) + "\nkaltomod: FILE may be part-written", false},
      {"fsync:error=EIO:when=1", ": the flush to disk failed: " + std::string(std::strerror(EIO)) +
                                      "\nkaltomod: FILE may be part-written",
       false},
      {"ftruncate:error=EIO:when=1",
       ": setting its length failed: " + std::string(std::strerror(EIO)) + "\nkaltomod: FILE may be part-written",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Driver d;
    std::string file = d.dir.file("OUT.TXT");
    const Bytes old(20000, 'o');
    ASSERT_TRUE(write_file(file, old));
    ASSERT_EQ(link(file.c_str(), d.dir.file("OTHER").c_str()), 0);
    TempDir logs;
    RunOptions options;
    options.args = {"--export", "--output", file, d.dir.path};
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.wrapper = {"env", "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0",
                       "strace", "-f", "-qq", "-o", logs.file("log"), "-e",
                       "trace=write,fsync,ftruncate", "-e", std::string("inject=") + c.fault};
    RunResult r = run_kaltomod(options);
    std::string said = c.said;
    said.replace(said.find("FILE"), 4, file);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kaltomod: " + file + said + "\n");
    if (c.unchanged) {
      EXPECT_EQ(read_file(file), old);
    }
    EXPECT_EQ(names_in(d.dir.path), (std::set<std::string>{"KALTO3.COD", "OUT.TXT", "OTHER"}));
  }
}

// "-" is standard output, as --apply - reads standard input: no file "-".
TEST(Output, DashIsStandardOutput) {
  Driver d;
  EXPECT_NE(run({"--help"}).out.find("\"-\" is standard output\n"), std::string::npos);
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"--export", d.dir.path}, std::vector<std::string>{"--presets", "cp437"}}) {
    SCOPED_TRACE(command[0]);
    RunResult plain = run_raw(command, d.dir.path);
    std::vector<std::string> args = command;
    args.insert(args.begin() + 1, {"--output", "-"});
    RunResult r = run_raw(args, d.dir.path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, plain.out);
    EXPECT_NE(r.out, "");
    EXPECT_EQ(names_in(d.dir.path), std::set<std::string>{"KALTO3.COD"});
  }
}

// A device name with no device behind it is refused, and no file is made
// in its place.
TEST(Output, ADeviceNameWithNoDeviceIsRefused) {
  Driver d;
  // A name of this run's own, gone again whatever the run did there.
  const std::string missing = "/dev/kaltomod-test-" + std::to_string(getpid());
  struct Gone {
    std::string path;
    ~Gone() {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  } gone{missing};
  struct Case {
    std::string file;
    std::string said;
  };
  std::vector<Case> cases;
  if (posix_build()) {
    cases = {{missing, ": no such device"}, {"/dev/../dev" + missing.substr(4), ": no such device"}};
  } else if (testing_windows_build()) {
    // Wine has no ninth ports; a port's name is one in any case, with a
    // colon or an extension, and in any directory.
    for (const char* name : {"LPT9", "lpt9.txt", "LPT9:", "SUB\\Lpt9.log"})
      cases.push_back({name, ": no such printer port"});
    for (const char* name : {"COM9", "com9.out"}) cases.push_back({name, ": no such serial port"});
  }
  if (posix_build()) {
    // A link to such a name makes no file there either.
    std::filesystem::create_symlink(missing, d.dir.file("LP"));
    cases.push_back({d.dir.file("LP"), ": no such device"});
    // Relative, as from the link's own directory.
    std::filesystem::create_symlink(std::filesystem::relative(missing, d.dir.path), d.dir.file("REL"));
    cases.push_back({d.dir.file("REL"), ": no such device"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    RunResult r = run_raw({"--test-page", "--output", c.file, d.dir.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kaltomod: " + c.file + c.said + "\n");
    EXPECT_FALSE(std::filesystem::exists(c.file));
    if (posix_build()) {
      EXPECT_FALSE(std::filesystem::exists(missing));
    }
    std::set<std::string> left = {"KALTO3.COD"};
    if (posix_build()) left.insert({"LP", "REL"});
    EXPECT_EQ(names_in(d.dir.path), left);
  }
  if (!testing_windows_build()) return;
  // The null device under any of its names takes the output; no file is
  // made for it.
  for (const char* name : {"nul.txt", "NUL:", "Nul"}) {
    SCOPED_TRACE(name);
    RunResult r = run_raw({"--test-page", "--output", name, d.dir.path}, d.dir.path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(names_in(d.dir.path), std::set<std::string>{"KALTO3.COD"});
  }
}

// A FILE in a directory whose path is over Windows' 260 characters is
// written as the driver there is read.
TEST(Output, AFileAtALongPath) {
  if (testing_dos_build()) GTEST_SKIP() << "DOS's limit (Output.OverDosLimitIsTold)";
  Driver d;
  std::string deep = d.dir.path + "/" + std::string(120, 'd') + "/" + std::string(120, 'e') + "/" +
                     std::string(40, 'f');
  std::filesystem::create_directories(deep);
  ASSERT_TRUE(write_file(deep + "/KALTO3.COD", d.original));
  ASSERT_GT(deep.size(), 300u);
  std::string expected = run_raw({"--export", deep}).out;
  ASSERT_NE(expected, "");
  for (bool there : {false, true}) {
    SCOPED_TRACE(there ? "over a file" : "a new file");
    std::string file = deep + "/OUT.TXT";
    if (there) {
      ASSERT_TRUE(write_file(file, Bytes(50, 'x')));
    }
    RunResult r = run_raw({"--export", "--output", file, deep});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    Bytes got = read_file(file);
    EXPECT_EQ(std::string(got.begin(), got.end()), expected);
    EXPECT_EQ(names_in(deep), (std::set<std::string>{"KALTO3.COD", "OUT.TXT"}));
  }
}

// On DOS, a FILE whose full path (the current directory included), or
// whose new file's, is over DOS's limit is told so, as the driver's path
// is; nothing is made.
TEST(Output, OverDosLimitIsTold) {
  if (!testing_dos_build()) GTEST_SKIP() << "DOS's own limit on a full path";
  Driver d;
  // "C:", the current directory, "\\", the typed directory, "\\": 76.
  std::string typed;
  std::string host = d.dir.path;
  for (int i = 1; 2 + d.dir.path.size() + 1 + typed.size() + 1 < 76; ++i) {
    std::size_t room = 76 - (2 + d.dir.path.size() + 1 + typed.size() + 1) - (typed.empty() ? 0 : 1);
    std::string part = std::string("DIRNUM0" + std::to_string(i)).substr(0, room < 8 ? room : 8);
    typed += (typed.empty() ? "" : "\\") + part;
    host += "/" + part;
    std::filesystem::create_directory(host);
  }
  ASSERT_EQ(2 + d.dir.path.size() + 1 + typed.size() + 1, 76u);
  const std::string limit = ", the current directory included, is over DOS's limit of 80 characters\n";
  struct Case {
    std::string name;
    std::string said;
  };
  const Case cases[] = {
      {"ABCDEFGH.TXT", ": its full path" + limit},
      {"ABCD", ": the full path of a new file beside it" + limit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = typed + "\\" + c.name;
    RunResult r = run_raw({"--export", "--output", file, d.dir.path}, d.dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kaltomod: " + file + c.said);
    EXPECT_TRUE(std::filesystem::is_empty(host));
  }
}

// --output with --help or --version, on either side of it, is a usage
// error as with any other command: nothing shown, nothing made.
TEST(Output, GoesWithNeitherHelpNorVersion) {
  TempDir dir;
  std::string file = dir.file("OUT.TXT");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help", "--output", file}, {"--output", file, "--help"},
        {"--version", "--output=" + file}, {"--output=" + file, "--version"}, {"--help", "--output", "-"}}) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    RunResult r = run_raw(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "kaltomod: --output goes with --show, --export, --presets PRESET, --test-page or "
              "--test-screen only\nTry 'kaltomod --help'.\n");
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  // After "--", --output is an argument, which --help ignores.
  RunResult r = run_raw({"--help", "--", "--output", file});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out, "");
}

// The kaltomod that strace runs, once it exists: strace's child of that
// name (strace makes short-lived children of its own at start too).
pid_t traced_child(pid_t tracer) {
  for (int i = 0; i < 400; ++i) {
    std::ifstream children("/proc/" + std::to_string(tracer) + "/task/" + std::to_string(tracer) + "/children");
    for (pid_t child; children >> child;) {
      std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
      std::string name;
      if (std::getline(comm, name) && name == "kaltomod") return child;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return 0;
}

// A signal that ends the run while the new file is there takes it along:
// nothing is left beside FILE, which stays as it was. SIGKILL, which no
// program can catch, leaves the new file, named FILE.XXXXXX.
TEST(Output, ASignalLeavesNoNewFileBehind) {
  if (!posix_build()) GTEST_SKIP() << "POSIX signals";
  if (std::system("strace -qq -o /dev/null -e inject=fsync:delay_enter=1 true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "strace cannot delay calls here";
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(strsignal(sig));
    Driver d;
    std::string file = d.dir.file("OUT.TXT");
    ASSERT_TRUE(write_file(file, Bytes{'o', 'l', 'd'}));
    LiveRun run;
    RunOptions options;
    options.args = {"--export", "--output", file, d.dir.path};
    options.wrapper = {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e",
                       "inject=fsync:delay_enter=3000000:when=1"};
    live_start(run, options);
    std::string temp;
    for (int i = 0; i < 400 && temp.empty(); ++i) {
      for (const std::string& name : names_in(d.dir.path))
        if (name.rfind("OUT.TXT.", 0) == 0) temp = name;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_NE(temp, "") << "no new file beside FILE";
    pid_t child = traced_child(run.pid);
    ASSERT_NE(child, 0);
    ASSERT_EQ(kill(child, sig), 0);
    // The run ends by the signal itself (strace ends as its child did).
    EXPECT_EQ(live_finish(run).signal, sig);
    EXPECT_EQ(read_file(file), (Bytes{'o', 'l', 'd'}));
    std::set<std::string> left = {"KALTO3.COD", "OUT.TXT"};
    if (sig == SIGKILL) {
      EXPECT_EQ(temp.size(), std::string("OUT.TXT.XXXXXX").size());
      EXPECT_TRUE(std::all_of(temp.begin() + 8, temp.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
          << temp;
      left.insert(temp);
    }
    EXPECT_EQ(names_in(d.dir.path), left);
  }
}

}  // namespace
