// Facts of the DOS build that the portable code sizes itself by; each
// platform has its own copy of this header, chosen by the build.
#pragma once

#include <cstddef>
#include <cstdint>

// Room for the driver file's path, terminator included.
constexpr std::size_t kPathSize = 74;
// What start-up says when the directory leaves no room for the file name.
constexpr const char* kPathTooLong =
    "kaltomod: the directory is too long: a DOS path to KALTO3.COD has room for 73 characters";
// DOS opens no file whose full path (drive, current directory and name) is
// longer than this, and finds none; DOSBox-X allows more. What start-up
// adds to a file not found over it (null: the system has no such limit).
constexpr std::size_t kDosFullPathLimit = 80;
constexpr const char* kFullPathOverLimit =
    "kaltomod: the full path to KALTO3.COD, the current directory included, is over DOS's "
    "limit of 80 characters";

// The system's error value for a file that may not be written: its text is
// the system's own ("Permission denied", "Access denied").
constexpr int kAccessDenied = 5;

// A file length, and a number of a file's identity.
using FileLength = std::uint32_t;
using FileNumber = std::uint32_t;

// A byte of the driver image, reached through FS, and of the copy of the
// file as read, reached through GS: each a memory block of its own.
using ImageByte = std::uint8_t __attribute__((address_space(257)));
using CopyByte = std::uint8_t __attribute__((address_space(256)));
// n bytes of the image into the program's own memory, by the string
// instruction from FS: one instruction a byte, where a loop takes five.
inline void copy_from_image(std::uint8_t* to, const ImageByte* from, std::size_t n) {
  auto at = reinterpret_cast<std::uintptr_t>(from);
  asm volatile("rep movsb %%fs:(%%si), %%es:(%%di)" : "+D"(to), "+S"(at), "+c"(n) : : "memory");
}
// n bytes of the image into the copy of the file as read: four bytes an
// instruction, ES on the copy's block for the while.
inline void copy_image_to_copy(CopyByte* to, const ImageByte* from, std::size_t n) {
  auto t = reinterpret_cast<std::uintptr_t>(to);
  auto f = reinterpret_cast<std::uintptr_t>(from);
  std::size_t words = n >> 2;
  asm volatile(
      "push %%es\n\tmov %%gs, %%ax\n\tmov %%ax, %%es\n\t"
      "rep movsl %%fs:(%%si), %%es:(%%di)\n\tmov %%dx, %%cx\n\t"
      "rep movsb %%fs:(%%si), %%es:(%%di)\n\tpop %%es"
      : "+D"(t), "+S"(f), "+c"(words)
      : "d"(n & 3)
      : "ax", "memory");
}

// Whether text may ever be written as UTF-8.
constexpr bool kUtf8Possible = false;
// Whether standard input may be a terminal whose keys the program decodes
// and whose reply lines it echoes and edits itself.
constexpr bool kTerminalPossible = false;
// Whether the console shows code page 437 whatever the locale: then a
// character it has is shown as its byte there.
constexpr bool kConsoleCodePage437 = true;

// Buffers: output waiting for a write, the reply line being read, the
// pieces a save reads the file back in and those a table file for --apply
// is read in. The output's holds the largest screen, the printer grid with
// its prompt and the menu after it (about 2.1 KB with CR LF), so that a
// screen is one DOS call.
constexpr std::size_t kOutputBuffer = 2560;
constexpr std::size_t kReplyLineBuffer = 512;
constexpr std::size_t kReadBackPiece = 512;
constexpr std::size_t kTableFilePiece = 512;

// Whether each "\n" written to standard output and standard error goes out
// as CR LF, on the screen and in a redirected file alike.
constexpr bool kNewlineIsCrLf = true;

// The line end a printer is sent: "\n" where the output itself makes every
// "\n" CR LF.
constexpr const char* kPrinterLineEnd = "\n";

// What --help adds about this build ("" for nothing).
constexpr const char* kBuildNotes =
    "\nThis DOS build needs a 386 or later and DOS 3.3 or later. --show --printer\n"
    "shows what the set prints as code page 437's character where it has one, and\n"
    "by name where it has not.\n";
