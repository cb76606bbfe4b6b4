// An in-memory stand-in for --output's platform calls (output_file.h), for
// unit tests: FILE and what lies beside it are names in a map, standard
// output's redirection is a flag, and any call can be made to fail.
#pragma once

#include <map>
#include <string>

#include "files/output_file.h"

enum class OutputCall { kExamine, kCreate, kOpenDevice, kRedirect, kSync, kClose, kReplace };

// What is at a name: a regular file and its contents, a directory or a
// device.
struct MemoryOutputEntry {
  OutputKind kind = OutputKind::kRegular;
  std::string contents;
};
inline bool operator==(const MemoryOutputEntry& a, const MemoryOutputEntry& b) {
  return a.kind == b.kind && a.contents == b.contents;
}

// Nothing at any name, nothing open, standard output not redirected, no
// faults.
void memory_output_reset();
void memory_output_put(const std::string& path, const MemoryOutputEntry& entry);
// Makes the nth call (1 = the first after the reset) of call fail with
// error (kInterrupted: cut short by a signal, to be made again). A failing
// close still closes.
void memory_output_add_fault(OutputCall call, unsigned nth, int error);

// Every name and what is there; a new file beside FILE holds kNewFile.
const std::map<std::string, MemoryOutputEntry>& memory_output_names();
inline constexpr const char* kNewFile = "(the command's output)";
// Whether standard output still goes to the new file or the device.
bool memory_output_redirected();
// How many of its handles are open (the new file's, the device's, the
// saved standard output's).
unsigned memory_output_open_handles();

// The in-memory driver file's close and sync hand these handles here.
bool memory_output_owns(FileHandle handle);
int memory_output_close(FileHandle handle);
int memory_output_sync(FileHandle handle);
