// The driver file services of whichever platform layer is built (POSIX or
// Windows): the same contract, so the same tests, run natively or under Wine.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/driver_file.h"
#include "driver/whole_file.h"
#include "sample_driver.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory of the test's own, removed with its contents.
struct Scratch {
  Scratch() {
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int i = 0;; ++i) {
      dir = fs::temp_directory_path() /
            ("kaltomod-file-" + std::to_string(stamp) + "-" + std::to_string(i));
      if (fs::create_directory(dir)) break;
    }
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  std::string path(const char* name) const { return (dir / name).string(); }
  fs::path dir;
};

// Every byte value, CR LF pairs and Ctrl-Z among them: a text-mode open
// would change or cut them.
std::vector<std::uint8_t> all_byte_values() {
  std::vector<std::uint8_t> bytes;
  for (int round = 0; round < 3; ++round)
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<std::uint8_t>(b ^ round));
  bytes.insert(bytes.begin() + 100, {'\r', '\n', 0x1A, '\n', '\r'});
  return bytes;
}

bool open_file(DriverFile& file, const std::string& path) {
  return file_open(file, path.c_str(), path.c_str());
}

TEST(PlatformFile, OpeningAMissingFileFailsAndCreatesNothing) {
  Scratch scratch;
  std::string path = scratch.path("KALTO3.COD");
  DriverFile file;
  EXPECT_FALSE(open_file(file, path));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(file_is_open(file));
  EXPECT_FALSE(fs::exists(path));
}

TEST(PlatformFile, ReadsTheWholeFileAsItIs) {
  Scratch scratch;
  std::string path = scratch.path("KALTO3.COD");
  const std::vector<std::uint8_t> bytes = all_byte_values();
  ASSERT_TRUE(write_file(path, bytes));

  DriverFile file;
  ASSERT_TRUE(open_file(file, path));
  EXPECT_EQ(errno, 0);
  std::uint64_t length = 0;
  ASSERT_TRUE(file_length(file, length));
  EXPECT_EQ(length, bytes.size());

  // Taking the length left the position at the start.
  std::vector<std::uint8_t> got(bytes.size() + 10);
  EXPECT_EQ(file_read(file, got.data(), got.size()), bytes.size());
  got.resize(bytes.size());
  EXPECT_EQ(got, bytes);
  EXPECT_TRUE(file_close(file));
  EXPECT_EQ(fs::file_size(path), bytes.size());  // opening truncated nothing
}

TEST(PlatformFile, WritesBackOverTheSameBytes) {
  Scratch scratch;
  std::string path = scratch.path("KALTO3.COD");
  std::vector<std::uint8_t> bytes = all_byte_values();
  ASSERT_TRUE(write_file(path, bytes));

  DriverFile file;
  ASSERT_TRUE(open_file(file, path));
  std::vector<std::uint8_t> image(bytes.size());
  ASSERT_EQ(file_read(file, image.data(), image.size()), image.size());
  image[7] = '\n';
  image[image.size() - 1] = 0x1A;

  ASSERT_TRUE(file_rewind(file));
  EXPECT_EQ(file_write(file, image.data(), image.size()), image.size());
  EXPECT_TRUE(file_sync(file));
  EXPECT_EQ(errno, 0);
  EXPECT_TRUE(file_close(file));
  EXPECT_EQ(errno, 0);
  EXPECT_EQ(read_file(path), image);
}

TEST(PlatformFile, AClosedFileStaysClosedUntilReopened) {
  Scratch scratch;
  std::string path = scratch.path("KALTO3.COD");
  ASSERT_TRUE(write_file(path, {1, 2, 3}));
  DriverFile file;
  ASSERT_TRUE(open_file(file, path));
  ASSERT_TRUE(file_close(file));
  EXPECT_FALSE(file_is_open(file));

  EXPECT_FALSE(file_close(file));
  EXPECT_EQ(errno, EBADF);

  ASSERT_TRUE(file_reopen(file));
  EXPECT_TRUE(file_is_open(file));
  std::uint8_t got[3] = {};
  EXPECT_EQ(file_read(file, got, sizeof got), 3u);
  EXPECT_EQ(got[2], 3);
  EXPECT_TRUE(file_close(file));
}

TEST(PlatformFile, ReopeningAFileThatWentAwayFails) {
  Scratch scratch;
  std::string path = scratch.path("KALTO3.COD");
  ASSERT_TRUE(write_file(path, {1, 2, 3}));
  DriverFile file;
  ASSERT_TRUE(open_file(file, path));
  ASSERT_TRUE(file_close(file));
  fs::remove(path);
  EXPECT_FALSE(file_reopen(file));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(fs::exists(path));  // reopening never creates it either
}

}  // namespace

namespace {

// A table file read whole: every byte as it is, a file one byte too large
// refused, a missing file and a directory not read.
TEST(PlatformFile, ReadsASmallFileWhole) {
  Scratch s;
  std::vector<std::uint8_t> bytes = all_byte_values();
  ASSERT_TRUE(write_file(s.path("table.txt"), bytes));
  std::vector<std::uint8_t> got(bytes.size());
  std::size_t n = 99;
  EXPECT_EQ(file_read_whole(s.path("table.txt").c_str(), got.data(), got.size(), n), WholeFile::kRead);
  EXPECT_EQ(n, bytes.size());
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(file_read_whole(s.path("table.txt").c_str(), got.data(), got.size() - 1, n),
            WholeFile::kTooLarge);
  EXPECT_EQ(file_read_whole(s.path("none.txt").c_str(), got.data(), got.size(), n),
            WholeFile::kCannotOpen);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_NE(file_read_whole(s.dir.string().c_str(), got.data(), got.size(), n), WholeFile::kRead);
  EXPECT_EQ(read_file(s.path("table.txt")), bytes);
}

}  // namespace
