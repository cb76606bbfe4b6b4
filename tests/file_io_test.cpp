// The portable file layer over the in-memory file's one-shot calls: a
// whole read or write whatever each call moves, a call that a signal cut
// short made again, and a write that moves nothing taken as a full disk.
#include "files/file_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "files/file_memory.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kSize = 100;

Bytes pattern(std::uint8_t start) {
  Bytes bytes(kSize);
  for (std::size_t i = 0; i < kSize; ++i) bytes[i] = static_cast<std::uint8_t>(start + i);
  return bytes;
}

struct TransferCase {
  const char* what;
  std::vector<FileFault> faults;
  int error;          // what the whole transfer returns
  std::size_t moved;  // how many bytes it says it moved
  unsigned calls;     // one-shot calls it made
};

// A file of kSize bytes, open, with the faults to come.
void open_with(const std::vector<FileFault>& faults, DriverFile& file) {
  const Bytes old = pattern(0);
  memory_file_reset(old.data(), old.size());
  ASSERT_EQ(file_open(file, "KALTO3.COD", "KALTO3.COD"), 0);
  for (const FileFault& f : faults) memory_file_add_fault(f);
}

TEST(FileIo, AWriteGoesOnUntilAllIsWrittenOrACallFails) {
  const TransferCase cases[] = {
      {"one call writes all", {}, 0, kSize, 1},
      {"short writes go on where they stopped",
       {{FileCall::kWrite, 1, 0, 30}, {FileCall::kWrite, 2, 0, 50}}, 0, kSize, 3},
      {"an interrupted call is made again", {{FileCall::kWrite, 1, kInterrupted, 0}}, 0, kSize, 2},
      {"a call that moves nothing means a full disk",
       {{FileCall::kWrite, 1, 0, 40}, {FileCall::kWrite, 2, 0, 0}}, ENOSPC, 40, 2},
      {"a failure ends it, after what it wrote", {{FileCall::kWrite, 1, EIO, 25}}, EIO, 25, 1},
  };
  const Bytes data = pattern(0x80);
  for (const TransferCase& c : cases) {
    DriverFile file;
    open_with(c.faults, file);
    std::size_t put = 0;
    EXPECT_EQ(file_write(file, data.data(), data.size(), put), c.error) << c.what;
    EXPECT_EQ(put, c.moved) << c.what;
    EXPECT_EQ(memory_file_calls(FileCall::kWrite), c.calls) << c.what;
    // Exactly what it says it wrote, in order, and nothing else.
    Bytes expected = pattern(0);
    for (std::size_t i = 0; i < c.moved; ++i) expected[i] = data[i];
    EXPECT_EQ(memory_file_contents(), expected) << c.what;
    file_release(file);
  }
}

TEST(FileIo, AReadGoesOnToTheEndOfTheFileOrUntilACallFails) {
  const TransferCase cases[] = {
      {"the end of the file stops it", {}, 0, kSize, 2},
      {"short reads go on where they stopped",
       {{FileCall::kRead, 1, 0, 10}, {FileCall::kRead, 2, 0, 1}}, 0, kSize, 4},
      {"an interrupted call is made again", {{FileCall::kRead, 1, kInterrupted, 0}}, 0, kSize, 3},
      {"a failure ends it, after what it read", {{FileCall::kRead, 1, EIO, 40}}, EIO, 40, 1},
  };
  for (const TransferCase& c : cases) {
    DriverFile file;
    open_with(c.faults, file);
    Bytes room(kSize + 20, 0xEE);  // more than the file holds
    std::size_t got = 0;
    EXPECT_EQ(file_read(file, room.data(), room.size(), got), c.error) << c.what;
    EXPECT_EQ(got, c.moved) << c.what;
    EXPECT_EQ(memory_file_calls(FileCall::kRead), c.calls) << c.what;
    Bytes expected = pattern(0);
    expected.resize(c.moved);
    expected.resize(room.size(), 0xEE);
    EXPECT_EQ(room, expected) << c.what;
    file_release(file);
  }
}

TEST(FileIo, SyncAndLengthAreMadeAgainWhenInterruptedAndACloseNever) {
  DriverFile file;
  open_with({{FileCall::kSync, 1, kInterrupted}, {FileCall::kSetLength, 1, kInterrupted},
             {FileCall::kClose, 1, EIO}},
            file);
  EXPECT_EQ(file_sync(file), 0);
  EXPECT_EQ(memory_file_calls(FileCall::kSync), 2u);
  EXPECT_EQ(file_set_length(file, 10), 0);
  EXPECT_EQ(memory_file_calls(FileCall::kSetLength), 2u);
  Bytes cut = pattern(0);
  cut.resize(10);
  EXPECT_EQ(memory_file_contents(), cut);

  // A failed close leaves the file closed; the next close finds nothing open.
  EXPECT_EQ(file_close(file), EIO);
  EXPECT_FALSE(file_is_open(file));
  EXPECT_EQ(file_close(file), EBADF);
  EXPECT_EQ(memory_file_calls(FileCall::kClose), 1u);
  // The reopen opens the same path again; once open, it does nothing.
  EXPECT_EQ(file_reopen(file), 0);
  EXPECT_EQ(file_reopen(file), 0);
  EXPECT_EQ(memory_file_calls(FileCall::kOpen), 2u);
  file_release(file);
  EXPECT_FALSE(file_is_open(file));
}

}  // namespace
