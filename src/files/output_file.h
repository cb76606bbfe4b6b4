// Where a command's output goes with --output FILE, apart from the driver
// file and its save. FILE is treated as the shell's "> FILE" treats it:
// refused where that is refused, and every name, owner and mode of it kept.
// A plain FILE of one name, the runner's own (or not there yet), is written
// whole or not at all: into a new file beside it, which takes FILE's name
// only once the command has done its work. Any other FILE (more names,
// another owner, reached by a link that leads nowhere yet) gets the whole
// output written into it once the output is ready. A device (a printer,
// PRN) is written directly. Standard output itself is pointed there, so
// the bytes are those it would carry. The platform's calls
// (output_file_posix.cpp, ...) each do one thing and return 0 or the
// platform's error value; the order and the rules are output_file.cpp's.
#pragma once

#include <cstdint>

#include "files/driver_file.h"

enum class OutputKind : std::uint8_t { kMissing, kRegular, kDirectory, kDevice };

// A name that is a port whatever the directory holds (Windows' PRN, LPT1,
// COM1, AUX), for the words when the port is not there.
enum class OutputPort : std::uint8_t { kNone, kPrinter, kSerial };

// What is at FILE now, as the platform tells it.
struct OutputTarget {
  OutputKind kind = OutputKind::kMissing;
  // Device and inode, volume and file index; on DOS, which has neither,
  // its full name as DOS resolves it.
  FileIdentity identity;
  // Written into FILE itself, as "> FILE" writes: a regular FILE of more
  // than one name or of another owner, or (kMissing) a symbolic link that
  // leads to no file yet, whose file the system's own open makes.
  bool in_place = false;
  // The read-only attribute (Windows, DOS), which refuses every writer,
  // whatever the rights, as it refuses "> FILE".
  bool read_only = false;
  // Missing where only devices are (POSIX's /dev): no file is made there.
  bool no_device = false;
  OutputPort port = OutputPort::kNone;
  // The name FILE ends at, links followed (as far as they lead), for the
  // rule that no file named KALTO3.COD is written.
  char final_name[kPathSize] = {};
};

// What the platform's calls return for a device name with no device
// behind it, and for a new file whose full path is over the system's own
// limit (DOS): no platform's error value is negative.
constexpr int kNoSuchDevice = -3;
constexpr int kNewFileOverLimit = -4;

int output_examine(const char* path, OutputTarget& target);
// FILE opened for writing as "> FILE" opens it, but never truncating it:
// refused as that refuses it (no permission, the read-only attribute). With
// create, a file is made where the name leads (through a link).
int output_open_file(const char* path, bool create, FileHandle& handle);
// A new file in path's directory, for writing (its name in temp), with the
// permissions and group path has, or that a new file gets; it fails when it
// cannot keep them.
int output_create_beside(const char* path, FileHandle& handle, char (&temp)[kPathSize]);
// Room for the whole output before it is written into FILE itself: a file
// with no name where the system has such files (temp left empty), else one
// beside path (its name in temp).
int output_create_buffer(const char* path, FileHandle& handle, char (&temp)[kPathSize]);
// The device at path, for writing.
int output_open_device(const char* path, const OutputTarget& target, FileHandle& handle);
// Standard output now writes to handle; saved keeps what it was, to give
// back with output_restore (which closes saved).
int output_redirect(FileHandle handle, FileHandle& saved);
void output_restore(FileHandle saved);
// The new file under path's name, in place of what was there; or gone.
int output_replace(const char* temp, const char* path);
void output_remove(const char* temp);
// While temp is not null, a signal or a console event that ends the run
// removes temp first (where the platform lets the program handle them).
void output_guard(const char* temp);

// The run's output file, from output_begin to output_end.
struct CommandOutput {
  const char* path = nullptr;  // FILE
  FileHandle handle = kNoFile;  // where standard output goes
  FileHandle saved = kNoFile;   // standard output as it was
  FileHandle file = kNoFile;    // FILE itself, written in place at the end
  bool device = false;
  bool to_standard_output = false;  // "-": nothing to move
  char temp[kPathSize] = {};
};

enum class OutputFailure : std::uint8_t {
  kNone,
  kIsDriver,     // FILE is the driver file, named as it, or held by a session
  kIsDirectory,
  kNoDevice,     // a device name with no device behind it
  kOverLimit,    // its full path, over the system's own limit
  kNewOverLimit, // its new file's
  kExamine,      // what FILE is could not be told
  kOpenFile,     // FILE itself, refused as "> FILE" refuses it
  kCreate,       // the new file beside it
  kOpenDevice,
  kRedirect,
  kWrite,        // the command's output to it (told by the console's writes)
  kReadBack,     // the whole output read back, to go into FILE itself
  kSetLength,
  kSync,         // flushing to disk
  kClose,
  kReplace,      // putting it in FILE's place
};

struct OutputReport {
  OutputFailure failure = OutputFailure::kNone;
  int error = 0;
  OutputPort port = OutputPort::kNone;
  bool part_written = false;  // FILE itself may hold part of the output
};


// Points standard output at FILE (path; "-" is standard output itself):
// refused when it is the driver file (driver_path: the path it was opened
// under; null when none is loaded), named as it or held by a session, a
// directory, or where "> FILE" would be refused.
OutputReport output_begin(CommandOutput& out, const char* path, const char* driver_path);
// After the command (keep: it did its work and all its output was
// written): the new file takes FILE's place, flushed to disk first, or the
// whole output is written into FILE itself; else the new file is removed
// and FILE left as it was. Standard output is given back either way.
OutputReport output_end(CommandOutput& out, bool keep);
