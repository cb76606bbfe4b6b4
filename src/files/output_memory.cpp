#include "files/output_memory.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <set>
#include <vector>

namespace {

// Apart from the in-memory driver file's handles (3, 4 and 9).
constexpr FileHandle kFirstHandle = 20;
constexpr FileHandle kLastHandle = 99;

std::map<std::string, MemoryOutputEntry> names;
std::map<FileHandle, std::string> open_files;  // handle: the name it writes to
std::set<FileHandle> saved_outputs;
FileHandle next_handle = kFirstHandle;
bool redirected = false;
struct Fault {
  OutputCall call;
  unsigned nth;
  int error;
};
std::vector<Fault> faults;
unsigned counts[static_cast<int>(OutputCall::kReplace) + 1];

int fault_of(OutputCall call) {
  unsigned nth = ++counts[static_cast<int>(call)];
  for (const Fault& f : faults)
    if (f.call == call && f.nth == nth) return f.error;
  return 0;
}

FileHandle new_handle() { return next_handle++; }

}  // namespace

void memory_output_reset() {
  names.clear();
  open_files.clear();
  saved_outputs.clear();
  next_handle = kFirstHandle;
  redirected = false;
  faults.clear();
  for (unsigned& c : counts) c = 0;
}

void memory_output_put(const std::string& path, const MemoryOutputEntry& entry) { names[path] = entry; }

void memory_output_add_fault(OutputCall call, unsigned nth, int error) {
  faults.push_back({call, nth, error});
}

const std::map<std::string, MemoryOutputEntry>& memory_output_names() { return names; }
bool memory_output_redirected() { return redirected; }
unsigned memory_output_open_handles() {
  return static_cast<unsigned>(open_files.size() + saved_outputs.size());
}

bool memory_output_owns(FileHandle handle) { return handle >= kFirstHandle && handle <= kLastHandle; }

int memory_output_close(FileHandle handle) {
  int error = fault_of(OutputCall::kClose);
  if (open_files.erase(handle) == 0 && error == 0) error = EBADF;
  return error;
}

int memory_output_sync(FileHandle handle) {
  if (int error = fault_of(OutputCall::kSync)) return error;
  return open_files.count(handle) ? 0 : EBADF;
}

int output_examine(const char* path, OutputKind& kind, FileIdentity& identity) {
  identity = FileIdentity{};
  if (int error = fault_of(OutputCall::kExamine)) return error;
  auto found = names.find(path);
  if (found == names.end()) {
    kind = OutputKind::kMissing;
    return 0;
  }
  kind = found->second.kind;
  // Its place in the map's order: the same name, the same file.
  identity = {true, 1, static_cast<FileNumber>(std::distance(names.begin(), found))};
  return 0;
}

int output_create_beside(const char* path, FileHandle& handle, char (&temp)[kPathSize]) {
  if (int error = fault_of(OutputCall::kCreate)) return error;
  std::string name = std::string(path) + ".new";
  if (name.size() >= kPathSize) return ENAMETOOLONG;
  std::memcpy(temp, name.c_str(), name.size() + 1);
  names[name] = {OutputKind::kRegular, kNewFile};
  handle = new_handle();
  open_files[handle] = name;
  return 0;
}

int output_open_device(const char* path, FileHandle& handle) {
  if (int error = fault_of(OutputCall::kOpenDevice)) return error;
  handle = new_handle();
  open_files[handle] = path;
  return 0;
}

int output_redirect(FileHandle handle, FileHandle& saved) {
  if (int error = fault_of(OutputCall::kRedirect)) return error;
  if (!open_files.count(handle)) return EBADF;
  saved = new_handle();
  saved_outputs.insert(saved);
  redirected = true;
  return 0;
}

void output_restore(FileHandle saved) {
  if (saved_outputs.erase(saved)) redirected = false;
}

int output_replace(const char* temp, const char* path) {
  if (int error = fault_of(OutputCall::kReplace)) return error;
  auto found = names.find(temp);
  if (found == names.end()) return ENOENT;
  MemoryOutputEntry moved = found->second;
  names.erase(found);
  names[path] = moved;
  return 0;
}

void output_remove(const char* temp) { names.erase(temp); }
