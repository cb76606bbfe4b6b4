// A table file for --apply, read a piece at a time, never whole: its bytes
// decoded to the table text (UTF-8 with or without a byte order mark, or
// UTF-16 in either byte order behind one, made UTF-8), the text read line by
// line into the edits, the first bad lines kept for the caller to report.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/table_text.h"

// The most table text a file may hold, counted once decoded (a byte order
// mark not counted), on every build.
constexpr std::size_t kMaxTableText = 0x10000;
// How many bad lines are kept to be shown; the others are only counted.
constexpr unsigned kBadLinesKept = 20;

// kBytes: no byte order mark, the bytes as they are; kUtf8: behind its mark.
enum class TableEncoding : std::uint8_t { kUndecided, kBytes, kUtf8, kUtf16Le, kUtf16Be };

// kDevice: a device, refused unread.
// kOddUtf16: UTF-16 with an odd number of bytes; kUtf32: a UTF-32 byte
// order mark.
enum class TableFileResult {
  kRead, kCannotOpen, kTooLarge, kNulBytes, kReadFailed, kDevice, kOddUtf16, kUtf32
};

// The bytes of a file being read.
struct TableInput {
  TableEncoding encoding;
  std::uint8_t held[4];  // bytes that may yet be a byte order mark or part of a UTF-16 character
  std::size_t held_count;
  std::uint16_t high;    // a UTF-16 high surrogate waiting for its low one, or 0
  std::size_t size;      // the table text so far, decoded
  TableFileResult refused;  // kRead while none
  TableText text;
  unsigned bad;          // bad lines so far
  TableTextError kept[kBadLinesKept];
};

// Starts reading a file: no entry given yet.
void start_table_input(TableInput& input, TableEdits& edits);
// Reads the next n bytes of the file; false once it is refused (too large,
// NUL bytes and no byte order mark, or UTF-32), when the rest need not be
// read.
bool table_input_bytes(TableInput& input, TableEdits& edits, const std::uint8_t* bytes,
                       std::size_t n);
// The end of the file: its result, kRead unless it was refused.
TableFileResult end_table_input(TableInput& input, TableEdits& edits);

// How long a named file (a FIFO) may keep its reader waiting for a writer
// before waiting is called, in milliseconds.
constexpr int kWriterWaitMs = 1000;

// Reads the table file at path (null: standard input, which stays open);
// error is the error of a failure to open or read. A FIFO's writer is
// waited for, as a shell's "<" waits; waiting (if not null) is called once
// when none came within kWriterWaitMs.
TableFileResult read_table_file(const char* path, TableInput& input, TableEdits& edits, int& error,
                                void (*waiting)(const char* path) = nullptr);
