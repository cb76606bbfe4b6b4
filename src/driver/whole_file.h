// A small file read whole, never written: a table file for --apply.
#pragma once

#include <cstddef>
#include <cstdint>

// kDevice: a device, refused unread.
enum class WholeFile { kRead, kCannotOpen, kTooLarge, kReadFailed, kDevice };

// Reads the file at path (null: standard input, which stays open) into
// data, at most cap bytes; n is how many were read, error the error of a
// failure to open or read.
WholeFile file_read_whole(const char* path, std::uint8_t* data, std::size_t cap, std::size_t& n,
                          int& error);
