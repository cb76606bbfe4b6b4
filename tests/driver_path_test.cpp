/*
 * Checks how the path of the driver file is put together from a directory, and how a path that
 * already names that file is taken apart again. Tables of cases drive build_driver_path, which
 * fills a DriverPath with the path as typed and the path as shown, a to z raised to capitals.
 * names_driver_file is tried the other way round, from a full name to its directory. Both are also
 * pushed to the length limit kPathSize, which counts the terminator.
 */
#include "app/driver_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PathCase {
  const char* what;
  const char* directory;  // null: no argument
  std::string typed;
  std::string shown;
};

TEST(BuildDriverPath, AppendsTheFileNameAfterOneSeparator) {
  // The cases keep only a pointer to the directory, so this string must live as long as the table;
  // a temporary's c_str() would dangle before the loop ran.
  const std::string long_dir = "/srv/" + std::string(300, 'd');
  const PathCase cases[] = {
      {"no argument", nullptr, "KALTO3.COD", "KALTO3.COD"},
      {"empty argument", "", "\\KALTO3.COD", "\\KALTO3.COD"},
      {"drive", "a:", "a:KALTO3.COD", "A:KALTO3.COD"},
      {"directory", "c:\\apps", "c:\\apps\\KALTO3.COD", "C:\\APPS\\KALTO3.COD"},
      {"directory ending in backslash", "c:\\apps\\", "c:\\apps\\KALTO3.COD",
       "C:\\APPS\\KALTO3.COD"},
      // Only "\" and ":" count as separators.
      {"ending in slash", "/tmp/x/drv/", "/tmp/x/drv/\\KALTO3.COD", "/TMP/X/DRV/\\KALTO3.COD"},
      {"posix directory", "/tmp/x/drv", "/tmp/x/drv\\KALTO3.COD", "/TMP/X/DRV\\KALTO3.COD"},
      {"mixed case", "D:\\Kalto\\Drv", "D:\\Kalto\\Drv\\KALTO3.COD", "D:\\KALTO\\DRV\\KALTO3.COD"},
      {"only a to z change", "az@[`{AZ09_~", "az@[`{AZ09_~\\KALTO3.COD",
       "AZ@[`{AZ09_~\\KALTO3.COD"},
      {"bytes above 0x7F", "\x80\xe4\xff\xb5x", "\x80\xe4\xff\xb5x\\KALTO3.COD",
       "\x80\xe4\xff\xb5X\\KALTO3.COD"},
      {"separator only", "\\", "\\KALTO3.COD", "\\KALTO3.COD"},
      {"colon only", ":", ":KALTO3.COD", ":KALTO3.COD"},
      {"long path", long_dir.c_str(), long_dir + "\\KALTO3.COD",
       "/SRV/" + std::string(300, 'D') + "\\KALTO3.COD"},
  };
  for (const PathCase& c : cases) {
    DriverPath path;
    ASSERT_TRUE(build_driver_path(c.directory, path)) << c.what;
    EXPECT_EQ(path.typed, c.typed) << c.what;
    EXPECT_EQ(path.shown, c.shown) << c.what;
  }
}

// The longest paths fill kPathSize bytes with their terminator; one more
// byte of directory is refused, whatever it ends in.
TEST(BuildDriverPath, RefusesADirectoryThatLeavesNoRoomForTheFileName) {
  // Eleven characters with the separator: kPathSize - 12 letters plus these make kPathSize - 1,
  // and the terminator fills the last byte. A directory ending in a backslash gains only the 10 of
  // the name, so it may be one byte longer.
  const std::size_t name = std::string("\\KALTO3.COD").size();
  struct Case {
    std::string directory;
    bool fits;
  };
  const Case cases[] = {
      {std::string(kPathSize - 1 - name, 'd'), true},
      {std::string(kPathSize - name, 'd'), false},
      {std::string(kPathSize - name - 1, 'd') + "\\", true},
      {std::string(kPathSize - name, 'd') + "\\", false},
      {std::string(kPathSize - name, 'd') + ":", false},
      {std::string(3 * kPathSize, 'd'), false},
  };
  for (const Case& c : cases) {
    DriverPath path;
    EXPECT_EQ(build_driver_path(c.directory.c_str(), path), c.fits) << c.directory.size();
    if (c.fits) {
      EXPECT_EQ(std::string(path.shown).size(), kPathSize - 1) << c.directory.size();
    }
  }
}

// The driver file's own name given for its directory: the directory to
// give instead, its separator taken off unless that is all there is.
TEST(NamesDriverFile, GivesTheDirectoryToGiveInstead) {
  struct Case {
    const char* given;
    const char* directory;  // null: not the driver file's name
  };
  const Case cases[] = {
      {"kalto/KALTO3.COD", "kalto"},
      {"C:\\KALTO\\kalto3.cod", "C:\\KALTO"},
      {"C:\\KALTO3.COD", "C:\\"},
      {"a:Kalto3.Cod", "a:"},
      {"/KALTO3.COD", "/"},
      {"KALTO3.COD", "."},
      {"/opt/kalto/", nullptr},
      {"kalto/KALTO3.CO", nullptr},
      {"kalto/XKALTO3.COD", nullptr},
      {"kalto/KALTO3.COD.BAK", nullptr},
      {"", nullptr},
      {nullptr, nullptr},
  };
  for (const Case& c : cases) {
    char room[kPathSize] = "unchanged";
    DriverPath file{};
    const char* what = c.given ? c.given : "(none)";
    ASSERT_EQ(names_driver_file(c.given, file, room), c.directory != nullptr) << what;
    if (c.directory) {
      EXPECT_STREQ(room, c.directory) << what;
      EXPECT_STREQ(file.typed, c.given) << what;
      std::string shown = c.given;
      for (char& ch : shown)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 0x20);
      EXPECT_EQ(std::string(file.shown), shown) << what;
    }
  }
  // The longest name that fits the path's room, and one byte more.
  const std::string fits = std::string(kPathSize - 1 - 11, 'd') + "/KALTO3.COD";
  // Still ends in the driver file's name, so only its length, kPathSize without the terminator,
  // can make it fail.
  const std::string over = "d" + fits;
  char room[kPathSize];
  DriverPath file{};
  ASSERT_TRUE(names_driver_file(fits.c_str(), file, room));
  EXPECT_STREQ(file.typed, fits.c_str());
  EXPECT_FALSE(names_driver_file(over.c_str(), file, room));
}

}  // namespace
