// The DOS services kaltomod uses, each one int 21h call. A call that can
// fail returns 0, or DOS's extended error code for the failure (function
// 59h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos {

constexpr std::uint16_t kStdin = 0;
constexpr std::uint16_t kStdout = 1;
constexpr std::uint16_t kStderr = 2;

// Device information word of a handle (function 4400h).
constexpr std::uint16_t kIsDevice = 0x80;
constexpr std::uint16_t kConsoleIn = 0x01;
constexpr std::uint16_t kConsoleOut = 0x02;

// A call of any other function: AX, BX, CX and DX in and out, DS and ES
// the program's data segment.
struct Regs {
  std::uint16_t ax, bx, cx, dx;
};
int call(Regs& r);

// The offset of p in the program's data segment, for DX and BX.
std::uint16_t offset_of(const void* p);

enum class Seek : std::uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };

// Opens an existing file for reading and writing (3Dh, mode 2), not
// inherited by child programs; never creates one.
int open_read_write(const char* path, std::uint16_t& handle);
// The same for reading only (3Dh, mode 0), or writing only (mode 1).
int open_read_only(const char* path, std::uint16_t& handle);
int open_write_only(const char* path, std::uint16_t& handle);
// 3Fh and 40h: count is what was moved, which may be short.
int read(std::uint16_t handle, void* data, std::uint16_t n, std::uint16_t& count);
int write(std::uint16_t handle, const void* data, std::uint16_t n, std::uint16_t& count);
// 42h: moves the position, and tells where it ended up.
int seek(std::uint16_t handle, std::int32_t offset, Seek from, std::uint32_t& position);
// 68h: writes DOS's buffers for the file to the disk.
int commit(std::uint16_t handle);
int close(std::uint16_t handle);
int device_info(std::uint16_t handle, std::uint16_t& info);

// Console input through standard input: 08h (no echo; Ctrl-C ends the
// run), 0Bh (whether a key waits), 0Ah (a line edited by DOS, its CR last;
// buffer[0] holds its room, buffer[1] gets the length).
std::uint8_t key_no_echo();
bool key_waiting();
void read_edited_line(std::uint8_t* buffer);

// Memory: 4Ah cuts the program's own block, the one at the PSP's segment,
// to its code and data segment (a .COM starts with all there is), 48h
// allocates a block outside it.
int keep_memory(std::uint16_t psp, std::uint16_t paragraphs);
int allocate(std::uint16_t paragraphs, std::uint16_t& segment);

// 49h: gives a block from 48h back.
int release(std::uint16_t segment);

// The driver image's block is reached through FS (see ImageByte), a copy
// of the file as read through GS (CopyByte). Files are read into a block
// and written from it at an offset in its segment.
void set_image_segment(std::uint16_t segment);
void set_copy_segment(std::uint16_t segment);
std::uint16_t image_segment();
std::uint16_t copy_segment();
// Zeroes n bytes at offset in FS's block, four bytes an instruction.
void zero_image(std::uint16_t offset, std::uint16_t n);
std::uint16_t own_segment();
// The PSP's segment, which is the code's in a .COM.
std::uint16_t psp_segment();
enum class Transfer : std::uint16_t { kRead = 0x3F00, kWrite = 0x4000 };
int transfer_far(Transfer transfer, std::uint16_t segment, std::uint16_t handle,
                 std::uint16_t offset, std::uint16_t n, std::uint16_t& count);

// 47h: the current directory of drive (0: the current drive, 1: A:),
// without the drive and its first backslash.
int current_directory(std::uint8_t drive, char (&path)[64]);

// 4300h: the attributes of the file at path; fails when there is none.
int attributes(const char* path, std::uint16_t& attributes);
constexpr std::uint16_t kDirectory = 0x10;

// For --output: 5Ah makes a new file of a name of DOS's choosing in the
// directory that path names (ending in "\\" or ":", or empty), appending
// the name to path (13 bytes more of room); 41h deletes a file, 56h renames
// one (never over another); 60h gives a path's full name as DOS resolves it
// (128 bytes of room); 45h and 46h duplicate a handle, the second onto a
// given number.
int create_unique(char* path, std::uint16_t& handle);
int remove(const char* path);
int rename(const char* from, const char* to);
int true_name(const char* path, char* full);
int duplicate(std::uint16_t handle, std::uint16_t& copy);
int duplicate_onto(std::uint16_t handle, std::uint16_t target);

// Ends the run with this exit code (4Ch).
[[noreturn]] void exit(std::uint8_t status);

// The extended error of the last failed call (59h).
int extended_error();

}  // namespace dos
