// Start-up and the main menu, end to end: the built kaltomod on temp driver
// files with scripted standard input, whole outputs compared byte for byte.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"
#include "sample_driver.h"
#include "screens.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kSampleText = SampleDriver{}.text;
const std::string kEndOfInputMessage = "kaltomod: end of input, quitting without saving\n";

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return s;
}

// "$D" in s stands for the temp directory, "$U" for it upper-cased.
std::string expand(std::string s, const TempDir& dir) {
  for (auto [mark, value] : {std::pair{"$D", dir.path}, std::pair{"$U", upper(dir.path)}})
    for (std::size_t at; (at = s.find(mark)) != std::string::npos;) s.replace(at, 2, value);
  return s;
}

RunResult run(const std::vector<std::string>& args, const std::string& input,
              const std::string& cwd = "", const std::vector<std::string>& wrapper = {}) {
  RunOptions options;
  options.args = args;
  options.input = input;
  options.cwd = cwd;
  options.wrapper = wrapper;
  return run_kaltomod(options);
}

// Everything start-up prints before it waits for the first key.
std::string up_to_menu(const std::string& shown, const std::string& text = kSampleText) {
  return banner() + heading(shown, text) + main_menu_screen();
}

// A sample driver file in a temp directory, and what it held at first.
struct DriverInDir {
  TempDir dir;
  std::string path = dir.file("KALTO3.COD");
  Bytes original;
  explicit DriverInDir(const SampleDriver& driver = {}) : original(make_sample_driver(driver)) {
    if (!write_file(path, original)) throw std::runtime_error("cannot write " + path);
  }
  Bytes now() const { return read_file(path); }
};

struct NotFoundCase {
  const char* what;
  const char* make_dir;   // created first, relative to the temp directory; may be empty
  const char* make_file;  // a sample driver written there; may be empty
  const char* argument;   // "$D" is the temp directory
  const char* err = "";   // "$U" is the temp directory upper-cased
};

// Not found, whatever is under the name: a name that is there but no file
// gets one line on standard error that says what it is.
TEST(StartUp, ShowsTheNotFoundTextWhenNoDriverFileOpens) {
  const NotFoundCase cases[] = {
      {"no file in the directory", "", "", "$D"},
      {"missing directory", "", "", "$D/missing"},
      {"a file of another name only", "", "KALTO3.BAK", "$D"},
      {"a directory named KALTO3.COD", "KALTO3.COD", "", "$D",
       "kaltomod: $U\\KALTO3.COD is a directory, not a file\n"},
      {"a directory named kalto3.cod", "kalto3.cod", "", "$D"},
      {"the file lies one level down", "sub", "sub/KALTO3.COD", "$D"},
  };
  // Windows and DOS ignore case: kalto3.cod is the name KALTO3.COD there.
  const bool case_blind = testing_windows_build() || testing_dos_build();
  for (const NotFoundCase& c : cases) {
    TempDir dir;
    if (*c.make_dir) std::filesystem::create_directory(dir.file(c.make_dir));
    const Bytes driver = make_sample_driver({});
    if (*c.make_file) {
      ASSERT_TRUE(write_file(dir.file(c.make_file), driver));
    }
    RunResult r = run({expand(c.argument, dir)}, "W");
    EXPECT_EQ(r.out, banner() + not_found_text()) << c.what;
    std::string err = c.err;
    if (case_blind && std::string(c.what) == "a directory named kalto3.cod")
      err = "kaltomod: $U\\KALTO3.COD is a directory, not a file\n";
    EXPECT_EQ(r.err, expand(err, dir)) << c.what;
    EXPECT_EQ(r.status, 1) << c.what;
    if (*c.make_file) {
      EXPECT_EQ(read_file(dir.file(c.make_file)), driver) << c.what;
    }
  }
}

// The names that only POSIX has: a FIFO (which an open for reading and
// writing never waits on), links to a device and in a loop, a dangling one.
TEST(StartUp, SaysWhatANameThatIsNoFileIs) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "FIFOs and symbolic links of the POSIX host";
  struct Case {
    const char* what;
    void (*make)(const std::string& path);
    const char* err;
  };
  const Case cases[] = {
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); },
       " is a FIFO, not a file"},
      {"a link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
       " is a symbolic link to a device, not a file"},
      {"a link to a directory", [](const std::string& p) { std::filesystem::create_symlink("/", p); },
       " is a symbolic link to a directory, not a file"},
      {"a link to itself", [](const std::string& p) { std::filesystem::create_symlink("KALTO3.COD", p); },
       " is a symbolic link in a loop of links, not a file"},
      {"a socket",
       [](const std::string& p) {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         ASSERT_LT(p.size(), sizeof address.sun_path);
         std::memcpy(address.sun_path, p.c_str(), p.size() + 1);
         int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         ASSERT_GE(fd, 0);
         EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         close(fd);
       },
       " is a socket, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.make(dir.file("KALTO3.COD"));
    std::string line = "kaltomod: " + upper(dir.path) + "\\KALTO3.COD" + c.err + "\n";
    RunResult r = run({dir.path}, "W");
    EXPECT_EQ(r.out, banner() + not_found_text());
    EXPECT_EQ(r.err, line);
    EXPECT_EQ(r.status, 1);
    // A command gives the not-found text on standard error, then the line.
    r = run({"--show", dir.path}, "");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, not_found_text() + line);
    EXPECT_EQ(r.status, 1);
  }
  // A dangling link is a file not there: nothing to say.
  TempDir dir;
  std::filesystem::create_symlink("missing", dir.file("KALTO3.COD"));
  RunResult r = run({dir.path}, "W");
  EXPECT_EQ(r.out, banner() + not_found_text());
  EXPECT_EQ(r.err, "");
}

// The driver file given in place of its directory: the not-found screen as
// it is on standard output, and one line on standard error naming the
// directory to give. Only a file that is there, named KALTO3.COD in any
// case, gets that line.
TEST(StartUp, NamesTheDirectoryWhenGivenTheDriverFileItself) {
  struct Case {
    const char* what;
    const char* file;      // a sample driver written there, relative to the temp directory
    const char* argument;  // "$D" is the temp directory
    bool in_dir;           // run with the temp directory as the current one
    const char* directory;  // the directory named, or null for no line
  };
  const Case cases[] = {
      {"a path to the file", "drv/KALTO3.COD", "$D/drv/KALTO3.COD", false, "$D/drv"},
      {"the name in lower case", "drv/kalto3.cod", "$D/drv/kalto3.cod", false, "$D/drv"},
      {"typed in another case than the file's", "drv/kalto3.cod", "$D/drv/Kalto3.Cod", false,
       "$D/drv"},
      {"the name alone", "KALTO3.COD", "KALTO3.COD", true, "."},
      {"a DOS path", "drv/KALTO3.COD", "drv\\KALTO3.COD", true, "drv"},
      // Relative, so that DOS's limit on a full path is far.
      {"no such file", "drv/KALTO3.COD", "other/KALTO3.COD", true, nullptr},
      {"another file name", "drv/KALTO3.BAK", "drv/KALTO3.BAK", true, nullptr},
      {"a longer name ending so", "drv/XKALTO3.COD", "drv/XKALTO3.COD", true, nullptr},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string file = dir.file(c.file);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    const Bytes driver = make_sample_driver({});
    ASSERT_TRUE(write_file(file, driver));
    std::string argument = expand(c.argument, dir);
    RunResult r = run({argument}, "W", c.in_dir ? dir.path : "");
    EXPECT_EQ(r.out, banner() + not_found_text()) << c.what;
    EXPECT_EQ(r.err, c.directory ? "kaltomod: " + argument +
                                       " is the driver file itself; give its directory: " +
                                       expand(c.directory, dir) + "\n"
                                 : "")
        << c.what;
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(read_file(file), driver) << c.what;
  }
}

struct PathCase {
  const char* what;
  const char* file;   // the driver file, relative to the temp directory
  const char* decoy;  // another driver file beside it ("name/": a directory), or empty
  std::vector<std::string> args;
  bool in_dir;        // run with the temp directory as the current one
  const char* shown;  // "$U" is the temp directory upper-cased
};

// Runs Q in each case and checks the heading names the file as shown.
template <std::size_t N>
void expect_found(const PathCase (&cases)[N]) {
  for (const PathCase& c : cases) {
    TempDir dir;
    std::string file = dir.file(c.file);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    const Bytes original = make_sample_driver({});
    ASSERT_TRUE(write_file(file, original));
    if (std::string decoy_name = c.decoy; decoy_name.ends_with('/')) {
      std::filesystem::create_directory(dir.file(decoy_name));
    } else if (!decoy_name.empty()) {
      SampleDriver decoy;
      decoy.text = "decoy";
      ASSERT_TRUE(write_file(dir.file(c.decoy), make_sample_driver(decoy)));
    }
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(expand(a, dir));

    RunResult r = run(args, "Q", c.in_dir ? dir.path : "");
    EXPECT_EQ(r.out, up_to_menu(expand(c.shown, dir)) + "Q\n\n") << c.what;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(read_file(file), original) << c.what;
  }
}

TEST(StartUp, FindsTheFileAndNamesItUpperCased) {
  const PathCase cases[] = {
      {"no argument: the current directory", "KALTO3.COD", "", {}, true, "KALTO3.COD"},
      {"directory", "drv/KALTO3.COD", "", {"$D/drv"}, false, "$U/DRV\\KALTO3.COD"},
      // Only "\" and ":" count as separators in the name shown.
      {"directory ending in a slash", "drv/KALTO3.COD", "", {"$D/drv/"}, false,
       "$U/DRV/\\KALTO3.COD"},
      {"opened as typed, not upper-cased", "Drv/KALTO3.COD", "", {"$D/Drv"}, false,
       "$U/DRV\\KALTO3.COD"},
      {"backslashes read as slashes", "drv/sub/KALTO3.COD", "", {"drv\\sub"}, true,
       "DRV\\SUB\\KALTO3.COD"},
      {"file name in lower case", "drv/kalto3.cod", "", {"$D/drv"}, false, "$U/DRV\\KALTO3.COD"},
      {"file name in mixed case", "Kalto3.Cod", "", {}, true, "KALTO3.COD"},
      {"further arguments ignored", "drv/KALTO3.COD", "", {"$D/drv", "$D/other", "x"}, false,
       "$U/DRV\\KALTO3.COD"},
  };
  expect_found(cases);
}

TEST(StartUp, FindsTheFileAtALongPath) {
  if (testing_dos_build())
    GTEST_SKIP() << "DOS names are 8.3 and a DOS path has room for 73 characters "
                    "(StartUp.RefusesADirectoryThatLeavesNoRoomForThePath)";
  const std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e');
  const std::string deep_file = deep + "/KALTO3.COD";
  const std::string deep_shown = "$U/" + upper(deep) + "\\KALTO3.COD";
  const PathCase cases[] = {
      {"a long path", deep_file.c_str(), "", {"$D/" + deep}, false, deep_shown.c_str()},
  };
  expect_found(cases);
}

const std::string kOverDosLimit =
    "kaltomod: the full path to KALTO3.COD, the current directory included, is over DOS's "
    "limit of 80 characters\n";

// A relative directory that DOS's limit on the whole path stops, though the
// file is there: the not-found screen as it always is, and a line on
// standard error that names the limit. A shorter one loads.
TEST(StartUp, SaysWhenTheFullPathIsOverDosLimit) {
  if (!testing_dos_build()) GTEST_SKIP() << "DOS's own limit on a full path";
  TempDir dir;
  std::string deep, typed;
  for (int i = 1; deep.size() < 60; ++i) {
    std::string part = "DIRNUM0" + std::to_string(i);
    deep += (deep.empty() ? "" : "/") + part;
    typed += (typed.empty() ? "" : "\\") + part;
    std::filesystem::create_directories(dir.path + "/" + deep);
    ASSERT_TRUE(write_file(dir.path + "/" + deep + "/KALTO3.COD", make_sample_driver(SampleDriver{})));
  }
  // "C:", the current directory, "\\", the typed directory, "\\KALTO3.COD".
  std::size_t full = 2 + dir.path.size() + 1 + typed.size() + 11;
  ASSERT_GT(full, 90u);
  // DOSBox-X opens paths that DOSBox 0.74 does not.
  if (!testing_dosbox_x()) {
    RunResult r = run({typed}, "Q", dir.path);
    EXPECT_EQ(r.out, banner() + not_found_text());
    EXPECT_EQ(r.err, kOverDosLimit);
    EXPECT_EQ(r.status, 1);
    RunResult show = run({"--show", typed}, "", dir.path);
    EXPECT_EQ(show.out, "");
    EXPECT_EQ(show.err, not_found_text() + kOverDosLimit);
    EXPECT_EQ(show.status, 1);
  }
  std::string shorter = typed.substr(0, typed.size() - 3 * 9);
  RunResult r = run({shorter}, "Q", dir.path);
  EXPECT_EQ(r.out, up_to_menu(shorter + "\\KALTO3.COD") + "Q\n\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);

  // From four directories down, ".." parts lead back up: the full path is
  // short, though the current directory and the typed one together are not.
  const std::string down = dir.path + "/" + deep.substr(0, 4 * 9 - 1);
  const std::string back = "..\\..\\..\\..\\" + typed.substr(0, 3 * 9 - 1);
  // Were the ".." parts dropped without leading up, the path would be over.
  ASSERT_GT(2 + down.size() + 1 + (back.size() - 12) + 7 + 11, 80u);
  // A path from the root, in DOS's "\\" or as "/", counts no current
  // directory.
  std::string rooted = upper(dir.path) + "\\NOFILE";
  for (char& c : rooted)
    if (c == '/') c = '\\';
  for (const std::string& arg : {back + "\\NOFILE", dir.path + "/NOFILE", rooted}) {
    RunResult missing = run({arg}, "Q", down);
    EXPECT_EQ(missing.out, banner() + not_found_text()) << arg;
    EXPECT_EQ(missing.err, "") << arg;
  }
  RunResult found = run({back}, "Q", down);
  EXPECT_EQ(found.out, up_to_menu(back + "\\KALTO3.COD") + "Q\n\n");
  EXPECT_EQ(found.status, 0);
}

// The full path counted as DOS resolves it, at the limit and one over: "C:",
// "\\", the current directory and the separator after it, the typed
// directory ("." parts dropped) and "\\KALTO3.COD"; a directory on another
// drive counts that drive's own current directory (its root here), not this
// one's. Nothing is there, so only standard error tells the counts apart.
TEST(StartUp, TheFullPathIsCountedAsDosCountsIt) {
  if (!testing_dos_build()) GTEST_SKIP() << "DOS's own limit on a full path";
  TempDir dir;
  const std::string here = dir.path + "/DIRNUM01/DIRNUM02";
  std::filesystem::create_directories(here);
  // here is C:'s current directory, without its leading "/".
  const std::size_t fixed = 3 + (here.size() - 1) + 1 + 11;
  ASSERT_LT(fixed + 8, 80u);
  // n characters of 8.3 names, never ending in a separator (which the path
  // would not double).
  const auto missing = [](std::size_t n) {
    for (std::size_t shift : {0, 1}) {
      std::string d = "NODIR";
      while (d.size() < n) d += (d.size() + shift) % 9 == 8 ? '\\' : 'X';
      d.resize(n);
      if (d.back() != '\\') return d;
    }
    return std::string();
  };
  const std::size_t at_limit = 80 - fixed;
  struct Case {
    std::string arg;
    bool over;
  };
  const Case cases[] = {
      {missing(at_limit), false},
      {missing(at_limit + 1), true},
      {".\\" + missing(at_limit), false},
      {".\\" + missing(at_limit + 1), true},
      {".\\.\\" + missing(at_limit), false},
      // More ".." parts than directories stop at the root.
      {"..\\..\\..\\..\\..\\..\\..\\..\\NODIR", false},
      // The current drive named: its current directory counts.
      {"C:" + missing(at_limit), false},
      {"c:" + missing(at_limit + 1), true},
      // D: is another drive, at its root: far from the limit; B: is none,
      // and nothing is counted.
      {"D:" + missing(at_limit + 20), false},
      {"d:" + missing(at_limit + 20), false},
      {"B:" + missing(at_limit + 20), false},
  };
  for (const Case& c : cases) {
    RunResult r = run({c.arg}, "Q", here);
    EXPECT_EQ(r.out, banner() + not_found_text()) << c.arg;
    EXPECT_EQ(r.err, c.over ? kOverDosLimit : "") << c.arg;
    EXPECT_EQ(r.status, 1) << c.arg;
  }
}

// A path from the root, written with "/" as DOS also takes it, is not
// counted from the current directory: from a deep one, a missing directory
// there gets the not-found screen alone.
TEST(StartUp, APathFromTheRootWithSlashesIsNotOverDosLimit) {
  if (!testing_dos_build()) GTEST_SKIP() << "DOS's own limit on a full path";
  TempDir dir;
  std::string here = dir.path;
  for (int i = 1; here.size() < dir.path.size() + 36; ++i) here += "/DIRNUM0" + std::to_string(i);
  std::filesystem::create_directories(here);
  const std::string missing = dir.path + "/nodir";
  // Counted from the current directory, it would be over the limit.
  ASSERT_GT(2 + here.size() + 1 + missing.size() + 11, 80u);
  RunResult r = run({missing}, "Q", here);
  EXPECT_EQ(r.out, banner() + not_found_text());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 1);
}

// The path, "\KALTO3.COD" and its terminator included, has room for 74
// bytes on DOS, for 4096 elsewhere; a directory that leaves no room for the
// rest is refused before anything is opened or shown.
TEST(StartUp, RefusesADirectoryThatLeavesNoRoomForThePath) {
  const bool dos = testing_dos_build();
  const std::size_t room = dos ? 73 : 4095;
  const std::string message =
      dos ? "kaltomod: the directory is too long: a DOS path to KALTO3.COD has room for 73 "
            "characters\n"
          : "kaltomod: the directory is too long: the path to KALTO3.COD has room for 4095 "
            "characters\n";
  // The directory that fills the room with "\\KALTO3.COD": eight-letter
  // names, as DOS allows.
  std::string longest;
  while (longest.size() < room - 11) longest += longest.empty() ? "dddddddd" : "/dddddddd";
  longest.resize(room - 11);

  DriverInDir d;
  for (const std::string& arg : {longest + "x", longest + "x\\", longest + "x:"}) {
    RunResult r = run({arg}, "Q", d.dir.path);
    EXPECT_EQ(r.out, "") << arg.size();
    EXPECT_EQ(r.err, message) << arg.size();
    EXPECT_EQ(r.status, 1) << arg.size();
  }
  // The longest paths are built and tried: no such directory, and the
  // system's own limit on a whole path, which the current directory counts
  // towards, is lower still on DOS, as standard error says there.
  for (const std::string& arg : {longest, longest + "\\", longest + ":"}) {
    RunResult r = run({arg}, "Q", d.dir.path);
    EXPECT_EQ(r.out, banner() + not_found_text()) << arg;
    EXPECT_EQ(r.err, dos ? kOverDosLimit : "") << arg;
    EXPECT_EQ(r.status, 1) << arg;
  }
}

// Names that only a POSIX file system has: "a:" is a directory there, and
// names that differ in case alone can stand side by side.
TEST(StartUp, FindsTheFileAmongPosixOnlyNames) {
  if (testing_dos_build())
    GTEST_SKIP() << "DOS reads \"a:\" as drive A, and its file system holds no two names "
                    "that differ in case only";
  if (testing_windows_build())
    GTEST_SKIP() << "Windows reads \"a:\" as drive A, and its file system holds no two names "
                    "that differ in case only";
  const PathCase cases[] = {
      {"a drive letter", "a:KALTO3.COD", "", {"a:"}, true, "A:KALTO3.COD"},
      {"the exact name comes first", "drv/KALTO3.COD", "drv/kalto3.cod", {"$D/drv"}, false,
       "$U/DRV\\KALTO3.COD"},
      {"of two case variants the first in byte order", "drv/KALTO3.cod", "drv/kalto3.COD",
       {"$D/drv"}, false, "$U/DRV\\KALTO3.COD"},
      {"a directory of a matching name passed over", "drv/kalto3.cod", "drv/KALTO3.cod/",
       {"$D/drv"}, false, "$U/DRV\\KALTO3.COD"},
  };
  expect_found(cases);
}

struct KeyCase {
  const char* what;
  std::string input;
  std::string after_menu;  // everything printed after the first "Enter selection: "
  std::string err;
  int status;
};

TEST(MainMenu, ActsOnKeysWithoutChangingTheFile) {
  const KeyCase cases[] = {
      {"Q", "Q", "Q\n\n", "", 0},
      {"q acts and echoes as Q", "q", "Q\n\n", "", 0},
      // A save that succeeds ends the run on the prompt's line.
      {"W without changes", "W", "W", "", 0},
      {"w acts and echoes as W", "w", "W", "", 0},
      {"only the first key counts", "QW", "Q\n\n", "", 0},
      {"other keys are echoed and erased", std::string("x1 \x01\xff\n\x1b\x7fZq", 10),
       "X\b \b1\b \b \b \b\x01\b \b\xff\b \b\n\b \b\x1b\b \b\x7f\b \bZ\b \bQ\n\n", "", 0},
      {"a NUL key", std::string("\0w", 2), std::string("\0\b \bW", 5), "", 0},
      {"end of input at once", "", "", kEndOfInputMessage, 1},
      {"end of input after other keys", "xy", "X\b \bY\b \b", kEndOfInputMessage, 1},
      {"a line end is a key too", "\n", "\n\b \b", kEndOfInputMessage, 1},
  };
  for (const KeyCase& c : cases) {
    DriverInDir d;
    RunResult r = run({d.dir.path}, c.input);
    EXPECT_EQ(r.out, up_to_menu(upper(d.dir.path) + "\\KALTO3.COD") + c.after_menu) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(d.now(), d.original) << c.what;
  }
}

struct EditCase {
  const char* what;
  std::string input;
  char first_echo;                 // the menu's echo of the key that opens an editor
  std::string ending;              // the last thing printed
  std::vector<int> printer_codes;  // entry -> printer code pairs the file ends up with
};

TEST(MainMenu, QuitLeavesEditsUnsavedAndWriteSavesThem) {
  const std::string back = after_editor() + main_menu_screen();
  const EditCase cases[] = {
      {"Q after an edit", "A5C 9B\nQ\nQ", 'A', back + "Q\n\n", {}},
      {"W after an edit", "A5C 9B\nQ\nW", 'A', back + "W", {0x3C, 0x00, 0x7B, 0x5C}},
      {"lower case throughout", "a5c 9b\nq\nw", 'A', back + "W", {0x3C, 0x00, 0x7B, 0x5C}},
      {"b opens the other editor", "bqQ", 'B', back + "Q\n\n", {}},
      // What is left of a line waits for the next reply, across the menu's
      // key reads, which take the bytes after the line.
      {"leftover of a line", "A5C 9B\nQ 41 9C\nAQ\nxW", 'A', back + "X\b \bW",
       {0x3C, 0x00, 0x7B, 0x5C, 0x21, 0x00, 0x7C, 0x41}},
  };
  for (const EditCase& c : cases) {
    DriverInDir d;
    RunResult r = run({d.dir.path}, c.input);
    std::string start = up_to_menu(upper(d.dir.path) + "\\KALTO3.COD") + c.first_echo;
    EXPECT_EQ(r.out.substr(0, start.size()), start) << c.what;
    ASSERT_GE(r.out.size(), start.size() + c.ending.size()) << c.what;
    EXPECT_EQ(r.out.substr(r.out.size() - c.ending.size()), c.ending) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(r.status, 0) << c.what;

    Bytes expected = d.original;
    for (std::size_t i = 0; i + 1 < c.printer_codes.size(); i += 2)
      expected[SampleDriver{}.printer_offset + c.printer_codes[i]] =
          static_cast<std::uint8_t>(c.printer_codes[i + 1]);
    EXPECT_EQ(d.now(), expected) << c.what;
  }
}

struct BadFileCase {
  const char* what;
  Bytes bytes;
  std::string err;
};

Bytes sample(void (*change)(SampleDriver&)) {
  SampleDriver d;
  change(d);
  return make_sample_driver(d);
}

TEST(StartUp, RefusesABadDriverFileAndLeavesItAlone) {
  const std::string version = "KALTO3.COD must be Version 3.01.xx\n";
  const BadFileCase cases[] = {
      {"version byte 0x30", sample([](SampleDriver& d) { d.version_high = 0x30; }), version},
      {"version in byte 24 only",
       sample([](SampleDriver& d) { d.version_low = 0x31; d.version_high = 0x00; }), version},
      {"shorter than the version byte", sample([](SampleDriver& d) { d.size = 25; }), version},
      {"empty", {}, version},
      {"64 KiB", sample([](SampleDriver& d) { d.size = 0x10000; }),
       "KALTO3.COD is too large: a driver file is smaller than 64 KiB\n"},
      {"graphics table outside", sample([](SampleDriver& d) { d.graphics_offset = 0x1F7; }),
       "KALTO3.COD is damaged: its screen graphics table lies outside the file\n"},
      {"printer map outside", sample([](SampleDriver& d) { d.printer_offset = 0x181; }),
       "KALTO3.COD is damaged: its printer character map lies outside the file\n"},
  };
  for (const BadFileCase& c : cases) {
    TempDir dir;
    ASSERT_TRUE(write_file(dir.file("KALTO3.COD"), c.bytes));
    // Keys that would save if the menu were reached.
    RunResult r = run({dir.path}, "A5C 9B\nQ\nW");
    EXPECT_EQ(r.out, banner()) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(read_file(dir.file("KALTO3.COD")), c.bytes) << c.what;
  }
}

// The keys as a file of lines with CR LF ends, made with Notepad or EDIT,
// as the Windows and DOS manuals show it: the same save as LF lines.
TEST(StartUp, AKeysFileWithCrLfLinesSavesAsLfLinesDo) {
  DriverInDir lf(SampleDriver{}), crlf(SampleDriver{});
  RunResult a = run({}, "A5C 9B\nQ\nW", lf.dir.path);
  RunResult b = run({}, "A5C 9B\r\nQ\r\nW\r\n", crlf.dir.path);
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.err, "");
  EXPECT_NE(lf.now(), lf.original);
  EXPECT_EQ(crlf.now(), lf.now());
}

// The largest file, 64 KiB less one byte, with its printer map in its last
// bytes: an edit there is saved, and every other byte written back as read
// (on DOS the image is a memory block of its own, beyond the program's).
TEST(StartUp, EditsAndSavesTheLargestDriverFile) {
  SampleDriver driver;
  driver.size = 0xFFFF;
  driver.printer_offset = 0xFFFF - 128;
  driver.graphics_offset = 0x8000;
  DriverInDir d(driver);
  // Its last bytes not zero, in a length that is no multiple of four: the
  // copy of the file as read, which the save first compares the file with,
  // must hold them too.
  for (std::size_t i = 1; i <= 3; ++i) d.original[driver.size - i] = static_cast<std::uint8_t>(0x40 + i);
  ASSERT_TRUE(write_file(d.path, d.original));
  RunResult r = run({}, "A5C 9B\nQ\nB9FE\nQW", d.dir.path);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  Bytes expected = d.original;
  expected[driver.printer_offset + 0x5C - 0x20] = 0x00;
  expected[driver.printer_offset + 0x9B - 0x20] = 0x5C;
  expected[driver.graphics_offset + 9] = 0xFE;
  EXPECT_EQ(d.now(), expected);
  const std::string end = after_editor() + main_menu_screen() + "W";
  ASSERT_GE(r.out.size(), end.size());
  EXPECT_EQ(r.out.substr(r.out.size() - end.size()), end);
}

struct TextCase {
  const char* what;
  std::string text;   // the driver's text, before its "$"
  std::string shown;
};

TEST(StartUp, ShowsTheDriverTextWithControlBytesMadeVisible) {
  const TextCase cases[] = {
      {"empty", "", ""},
      {"escape sequences cannot reach the terminal", "A\x1b[2J\x1b]0;x\x07!",
       "A^[[2J^[]0;x^G!"},
      {"other control bytes", std::string("\0\x01\x08\x0b\x0c\x1f|", 7), "^@^A^H^K^L^_|"},
      {"tab and line ends pass", "a\tb\r\nc\n", "a\tb\r\nc\n"},
      {"bytes from 0x7F up pass", "\x7f\x80\x9b\xe4\xff", "\x7f\x80\x9b\xe4\xff"},
  };
  for (const TextCase& c : cases) {
    SampleDriver driver;
    driver.text = c.text;
    DriverInDir d(driver);
    RunResult r = run({}, "Q", d.dir.path);
    EXPECT_EQ(r.out, up_to_menu("KALTO3.COD", c.shown) + "Q\n\n") << c.what;
    EXPECT_EQ(r.status, 0) << c.what;
  }
}

// As root, permissions would not stop the open: run as nobody then. The
// screen is the not-found one; standard error says that the file is there.
TEST(StartUp, AReadOnlyFileCountsAsNotFound) {
  if (testing_dos_build())
    GTEST_SKIP() << "file modes, and another user through setpriv: DOSBox runs as the user "
                    "that starts it, and as root it opens a read-only file for writing";
  if (testing_windows_build())
    GTEST_SKIP() << "file modes, and another user through setpriv: Wine refuses a prefix that "
                    "user does not own, and as root it opens a read-only file for writing";
  std::vector<std::string> wrapper;
  std::string why;
  if (!unprivileged_wrapper(wrapper, why)) GTEST_SKIP() << why;
  struct ModeCase {
    mode_t mode;
    bool loads;
  };
  for (ModeCase c : {ModeCase{0666, true}, ModeCase{0444, false}}) {
    DriverInDir d;
    // The other user must be able to enter the directory, not write in it.
    ASSERT_EQ(chmod(d.dir.path.c_str(), 0755), 0);
    ASSERT_EQ(chmod(d.path.c_str(), c.mode), 0);
    RunResult r = run({}, "W", d.dir.path, wrapper);
    EXPECT_EQ(r.out, c.loads ? up_to_menu("KALTO3.COD") + "W" : banner() + not_found_text())
        << std::oct << c.mode;
    EXPECT_EQ(r.err, c.loads ? "" : std::string("kaltomod: KALTO3.COD is there but can't be opened for writing: ") +
                                        std::strerror(EACCES) + "\n")
        << std::oct << c.mode;
    EXPECT_EQ(r.status, c.loads ? 0 : 1) << std::oct << c.mode;
    EXPECT_EQ(d.now(), d.original) << std::oct << c.mode;
  }
}

}  // namespace
