// The driver file services of whichever platform layer is built (POSIX or
// Windows): the same contract, so the same tests, run natively or under Wine.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/table_file.h"
#include "files/file_io.h"
#include "platform_facts.h"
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

int open_file(DriverFile& file, const std::string& path) {
  return file_open(file, path.c_str(), path.c_str());
}

std::vector<std::uint8_t> read_all(DriverFile& file, std::size_t room) {
  std::vector<std::uint8_t> got(room);
  std::size_t n = 0;
  EXPECT_EQ(file_rewind(file), 0);
  EXPECT_EQ(file_read(file, got.data(), got.size(), n), 0);
  got.resize(n);
  return got;
}

TEST(PlatformFile, OpeningAMissingFileFailsAndCreatesNothing) {
  Scratch scratch;
  std::string path = scratch.path("KALTO3.COD");
  DriverFile file;
  EXPECT_EQ(open_file(file, path), ENOENT);
  EXPECT_FALSE(file_is_open(file));
  EXPECT_FALSE(fs::exists(path));
}

TEST(PlatformFile, ADirectoryIsNoDriverFile) {
  Scratch scratch;
  std::string path = scratch.path("KALTO3.COD");
  fs::create_directory(path);
  DriverFile file;
  EXPECT_NE(open_file(file, path), 0);
  EXPECT_FALSE(file_is_open(file));
}

TEST(PlatformFile, ReadsTheWholeFileAsItIs) {
  Scratch scratch;
  std::string path = scratch.path("KALTO3.COD");
  const std::vector<std::uint8_t> bytes = all_byte_values();
  ASSERT_TRUE(write_file(path, bytes));

  DriverFile file;
  ASSERT_EQ(open_file(file, path), 0);
  FileLength length = 0;
  ASSERT_EQ(file_length(file, length), 0);
  EXPECT_EQ(length, bytes.size());

  // Taking the length left the position at the start.
  std::vector<std::uint8_t> got(bytes.size() + 10);
  std::size_t n = 0;
  EXPECT_EQ(file_read(file, got.data(), got.size(), n), 0);
  EXPECT_EQ(n, bytes.size());
  got.resize(n);
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(file_close(file), 0);
  EXPECT_EQ(fs::file_size(path), bytes.size());  // opening truncated nothing
  file_release(file);
}

TEST(PlatformFile, WritesBackOverTheSameBytesAndSetsTheLength) {
  Scratch scratch;
  std::string path = scratch.path("KALTO3.COD");
  std::vector<std::uint8_t> bytes = all_byte_values();
  ASSERT_TRUE(write_file(path, bytes));

  DriverFile file;
  ASSERT_EQ(open_file(file, path), 0);
  std::vector<std::uint8_t> image = read_all(file, bytes.size());
  ASSERT_EQ(image.size(), bytes.size());
  image[7] = '\n';
  image[image.size() - 1] = 0x1A;

  std::size_t put = 0;
  ASSERT_EQ(file_rewind(file), 0);
  EXPECT_EQ(file_write(file, image.data(), image.size(), put), 0);
  EXPECT_EQ(put, image.size());
  EXPECT_EQ(file_sync(file), 0);
  EXPECT_EQ(read_all(file, image.size() + 1), image);

  // Shortened and extended: the bytes kept stay, the new ones are zero.
  ASSERT_EQ(file_set_length(file, 100), 0);
  EXPECT_EQ(read_all(file, image.size()), std::vector<std::uint8_t>(image.begin(), image.begin() + 100));
  ASSERT_EQ(file_set_length(file, 120), 0);
  std::vector<std::uint8_t> extended(image.begin(), image.begin() + 100);
  extended.resize(120, 0);
  EXPECT_EQ(read_all(file, image.size()), extended);
  EXPECT_EQ(file_close(file), 0);
  file_release(file);
  EXPECT_EQ(read_file(path), extended);
}

TEST(PlatformFile, AClosedFileStaysClosedUntilReopened) {
  Scratch scratch;
  std::string path = scratch.path("KALTO3.COD");
  ASSERT_TRUE(write_file(path, {1, 2, 3}));
  DriverFile file;
  ASSERT_EQ(open_file(file, path), 0);
  ASSERT_EQ(file_close(file), 0);
  EXPECT_FALSE(file_is_open(file));
  EXPECT_EQ(file_close(file), EBADF);

  ASSERT_EQ(file_reopen(file), 0);
  EXPECT_TRUE(file_is_open(file));
  EXPECT_EQ(read_all(file, 3), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(file_close(file), 0);
  file_release(file);
}

TEST(PlatformFile, ReopeningAFileThatWentAwayFails) {
  Scratch scratch;
  std::string path = scratch.path("KALTO3.COD");
  ASSERT_TRUE(write_file(path, {1, 2, 3}));
  DriverFile file;
  ASSERT_EQ(open_file(file, path), 0);
  ASSERT_EQ(file_close(file), 0);
  fs::remove(path);
  EXPECT_EQ(file_reopen(file), ENOENT);
  EXPECT_FALSE(fs::exists(path));  // reopening never creates it either
  FileIdentity identity;
  EXPECT_EQ(file_path_identity(file, identity), ENOENT);
  file_release(file);
}

// The identity tells the open file from one put at its path by a rename,
// and stays the same when the file is written in place.
TEST(PlatformFile, IdentityTellsAReplacedFileApart) {
  Scratch scratch;
  std::string path = scratch.path("KALTO3.COD");
  ASSERT_TRUE(write_file(path, {1, 2, 3}));
  DriverFile file;
  ASSERT_EQ(open_file(file, path), 0);
  FileIdentity opened, at_path;
  ASSERT_EQ(file_identity(file, opened), 0);
  ASSERT_TRUE(opened.known);
  ASSERT_EQ(file_path_identity(file, at_path), 0);
  EXPECT_TRUE(same_file(opened, at_path));

  ASSERT_TRUE(write_file(path, {4, 5, 6, 7}));  // in place
  ASSERT_EQ(file_path_identity(file, at_path), 0);
  EXPECT_TRUE(same_file(opened, at_path));

  // Closed first: Windows renames nothing over a file that is open.
  EXPECT_EQ(file_close(file), 0);
  std::string other = scratch.path("new");
  ASSERT_TRUE(write_file(other, {8}));
  fs::rename(other, path);
  ASSERT_EQ(file_path_identity(file, at_path), 0);
  EXPECT_FALSE(same_file(opened, at_path));
  ASSERT_EQ(file_reopen(file), 0);
  FileIdentity reopened;
  ASSERT_EQ(file_identity(file, reopened), 0);
  EXPECT_TRUE(same_file(reopened, at_path));
  file_release(file);
}

// One session per file: the lock outlives the closes and reopens of the
// save, and ends with the session.
TEST(PlatformFile, TheLockKeepsASecondSessionOut) {
  Scratch scratch;
  std::string path = scratch.path("KALTO3.COD");
  ASSERT_TRUE(write_file(path, {1, 2, 3}));
  DriverFile first, second;
  ASSERT_EQ(open_file(first, path), 0);
  LockResult locked = file_lock(first);
  if (locked == LockResult::kNoLocks) GTEST_SKIP() << "this file system gives no locks";
  ASSERT_EQ(locked, LockResult::kLocked);
  ASSERT_EQ(file_close(first), 0);
  ASSERT_EQ(file_reopen(first), 0);

  ASSERT_EQ(open_file(second, path), 0);
  EXPECT_EQ(file_lock(second), LockResult::kBusy);
  // The locked session still reads and writes its file.
  std::size_t put = 0;
  ASSERT_EQ(file_rewind(first), 0);
  EXPECT_EQ(file_write(first, std::vector<std::uint8_t>{9}.data(), 1, put), 0);
  EXPECT_EQ(read_all(first, 4), (std::vector<std::uint8_t>{9, 2, 3}));

  file_release(first);
  EXPECT_EQ(file_lock(second), LockResult::kLocked);
  file_release(second);
}

// The shared lock of the commands that only read: two readers hold it
// together, a writer is kept out while either does, and a reader while a
// writer holds the file.
TEST(PlatformFile, ReadersShareTheLockAndKeepAWriterOut) {
  Scratch scratch;
  std::string path = scratch.path("KALTO3.COD");
  ASSERT_TRUE(write_file(path, {1, 2, 3}));
  DriverFile first, second, writer;
  ASSERT_EQ(file_open(first, path.c_str(), path.c_str(), OpenMode::kReadOnly), 0);
  LockResult locked = file_lock(first);
  if (locked == LockResult::kNoLocks) GTEST_SKIP() << "this file system gives no locks";
  ASSERT_EQ(locked, LockResult::kLocked);
  ASSERT_EQ(file_open(second, path.c_str(), path.c_str(), OpenMode::kReadOnly), 0);
  EXPECT_EQ(file_lock(second), LockResult::kLocked);
  ASSERT_EQ(open_file(writer, path), 0);
  EXPECT_EQ(file_lock(writer), LockResult::kBusy);
  file_release(first);
  EXPECT_EQ(file_lock(writer), LockResult::kBusy);
  // The readers read as they hold it.
  EXPECT_EQ(read_all(second, 4), (std::vector<std::uint8_t>{1, 2, 3}));
  file_release(second);
  EXPECT_EQ(file_lock(writer), LockResult::kLocked);

  DriverFile late;
  ASSERT_EQ(file_open(late, path.c_str(), path.c_str(), OpenMode::kReadOnly), 0);
  EXPECT_EQ(file_lock(late), LockResult::kBusy);
  file_release(late);
  file_release(writer);
}

}  // namespace

namespace {

// A table file read in pieces: a text longer than several pieces read to
// its end, each byte as it is; a file one byte over the limit refused; a
// missing file and a directory not read.
TEST(PlatformFile, ReadsATableFileInPieces) {
  Scratch s;
  std::string text = "# " + std::string(kTableFilePiece * 3, 'x') + "\nprinter 41 4\xe9\nprinter 9F 20";
  ASSERT_TRUE(write_file(s.path("table.txt"), std::vector<std::uint8_t>(text.begin(), text.end())));
  TableInput input;
  TableEdits edits;
  int error = -1;
  EXPECT_EQ(read_table_file(s.path("table.txt").c_str(), input, edits, error), TableFileResult::kRead);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(input.bad, 1u);
  EXPECT_EQ(input.kept[0].line, 2u);
  EXPECT_STREQ(input.kept[0].what, "bad hex number ");
  EXPECT_EQ(std::string(input.kept[0].token, input.kept[0].token_length), "4\xe9");
  EXPECT_TRUE(edits.printer_given[0x9F - 0x20]);
  EXPECT_EQ(edits.printer[0x9F - 0x20], 0x20);
  EXPECT_EQ(read_file(s.path("table.txt")), std::vector<std::uint8_t>(text.begin(), text.end()));

  for (std::size_t size : {kMaxTableText, kMaxTableText + 1}) {
    ASSERT_TRUE(write_file(s.path("full.txt"), std::vector<std::uint8_t>(size, '\n')));
    EXPECT_EQ(read_table_file(s.path("full.txt").c_str(), input, edits, error),
              size > kMaxTableText ? TableFileResult::kTooLarge : TableFileResult::kRead);
  }
  EXPECT_EQ(read_table_file(s.path("none.txt").c_str(), input, edits, error), TableFileResult::kCannotOpen);
  EXPECT_EQ(error, ENOENT);
  EXPECT_NE(read_table_file(s.dir.string().c_str(), input, edits, error), TableFileResult::kRead);
  EXPECT_NE(error, 0);
}

}  // namespace
