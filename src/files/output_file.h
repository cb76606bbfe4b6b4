// Where a command's output goes with --output FILE, apart from the driver
// file and its save. A regular FILE is written whole or not at all: into a
// new file beside it, which takes FILE's name only once the command has
// done its work; a device (a printer, PRN) is written directly. Standard
// output itself is pointed there, so the bytes are those it would carry.
// The platform's calls (output_file_posix.cpp, ...) each do one thing and
// return 0 or the platform's error value; the order and the rules are
// output_file.cpp's.
#pragma once

#include <cstdint>

#include "files/driver_file.h"

enum class OutputKind : std::uint8_t { kMissing, kRegular, kDirectory, kDevice };

// What is at path now (kMissing, with 0, where nothing is), and its
// identity as the change check takes the driver file's: device and inode,
// volume and file index; on DOS, which has neither, its full name as DOS
// resolves it.
int output_examine(const char* path, OutputKind& kind, FileIdentity& identity);
// A new file in path's directory, for writing (its name in temp), with the
// permissions path has, or that a new file gets.
int output_create_beside(const char* path, FileHandle& handle, char (&temp)[kPathSize]);
// The device at path, for writing.
int output_open_device(const char* path, FileHandle& handle);
// Standard output now writes to handle; saved keeps what it was, to give
// back with output_restore (which closes saved).
int output_redirect(FileHandle handle, FileHandle& saved);
void output_restore(FileHandle saved);
// The new file under path's name, in place of what was there; or gone.
int output_replace(const char* temp, const char* path);
void output_remove(const char* temp);

// The run's output file, from output_begin to output_end.
struct CommandOutput {
  const char* path = nullptr;  // FILE
  FileHandle handle = kNoFile;
  FileHandle saved = kNoFile;  // standard output as it was
  bool device = false;
  char temp[kPathSize] = {};
};

enum class OutputFailure : std::uint8_t {
  kNone,
  kIsDriver,     // FILE is the driver file itself
  kIsDirectory,
  kExamine,      // what FILE is could not be told
  kCreate,       // the new file beside it
  kOpenDevice,
  kRedirect,
  kWrite,        // the command's output to it (told by the console's writes)
  kSync,         // flushing the new file to disk
  kClose,
  kReplace,      // putting it in FILE's place
};

struct OutputReport {
  OutputFailure failure = OutputFailure::kNone;
  int error = 0;
};

// Points standard output at FILE (path): refused when it is the driver
// file (driver_path: the path it was opened under; null when none is
// loaded) or a directory.
OutputReport output_begin(CommandOutput& out, const char* path, const char* driver_path);
// After the command (keep: it did its work and all its output was
// written): the new file takes FILE's place, flushed to disk first; else it
// is removed and FILE left as it was. Standard output is given back either
// way.
OutputReport output_end(CommandOutput& out, bool keep);
