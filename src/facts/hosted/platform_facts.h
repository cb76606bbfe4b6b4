// Facts of the POSIX and Windows builds, which the portable code sizes
// itself by; DOS has its own copy of this header, chosen by the build.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Room for the driver file's path, terminator included.
constexpr std::size_t kPathSize = 4096;
// What start-up says when the directory leaves no room for the file name.
constexpr const char* kPathTooLong =
    "kaltomod: the directory is too long: the path to KALTO3.COD has room for 4095 characters";
// What start-up adds to a file not found whose full path is over a limit of
// the system's own (null: none that a path passing kPathSize meets).
constexpr const char* kFullPathOverLimit = nullptr;

// The system's error value for a file that may not be written: its text is
// the system's own ("Permission denied", "Access denied").
constexpr int kAccessDenied = EACCES;

// A file length, and a number of a file's identity.
using FileLength = std::uint64_t;
using FileNumber = std::uint64_t;

// A byte of the driver image and of the copy of the file as read: both in
// the program's own memory.
using ImageByte = std::uint8_t;
using CopyByte = std::uint8_t;
// n bytes of the image into the program's own memory.
inline void copy_from_image(std::uint8_t* to, const ImageByte* from, std::size_t n) {
  if (n > 0) std::memcpy(to, from, n);
}
// n bytes of the image into the copy of the file as read.
inline void copy_image_to_copy(CopyByte* to, const ImageByte* from, std::size_t n) {
  if (n > 0) std::memcpy(to, from, n);
}

// Whether text may ever be written as UTF-8.
constexpr bool kUtf8Possible = true;
// Whether standard input may be a terminal whose keys the program decodes
// and whose reply lines it echoes and edits itself.
constexpr bool kTerminalPossible = true;
// Whether the console shows code page 437 whatever the locale: then a
// character it has is shown as its byte there.
constexpr bool kConsoleCodePage437 = false;

// Buffers: output waiting for a write, the reply line being read, the
// pieces a save reads the file back in and those a table file for --apply
// is read in.
constexpr std::size_t kOutputBuffer = 4096;
constexpr std::size_t kReplyLineBuffer = 4096;
constexpr std::size_t kReadBackPiece = 4096;
constexpr std::size_t kTableFilePiece = 4096;

// Whether each "\n" written to standard output and standard error goes out
// as CR LF, on the screen and in a redirected file alike.
constexpr bool kNewlineIsCrLf = false;

// The line end a printer is sent: "\n" where the output itself makes every
// "\n" CR LF.
constexpr const char* kPrinterLineEnd = "\r\n";

// What --help adds about this build ("" for nothing).
constexpr const char* kBuildNotes = "";
