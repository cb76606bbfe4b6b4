// DOS calls for --output FILE. A device (PRN, LPT1, NUL) opens under its
// name and says so in its device information. DOS has neither links nor
// owners, so FILE is always replaced by its new file; the read-only
// attribute refuses it, as it refuses "> FILE". DOS installs no handler of
// its own for Ctrl-C (the interactive program must not): a Ctrl-C that ends
// the run leaves the new file, of a name DOS chose, beside FILE. DOS has no inodes: a file's
// identity is its full name as DOS resolves it (function 60h, which sees
// through "..", a drive's current directory and SUBST), reduced to a drive
// and a 32-bit hash. DOS's rename never replaces a file, so FILE is deleted
// first: between the two calls FILE is not there, but it is never part
// written.
#include "files/output_file.h"

#include <cstring>

#include "dos/dos.h"

namespace {

constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kNoMoreFiles = 18;  // a name DOS cannot make a file of
constexpr std::uint16_t kReadOnly = 0x01;
// What 5Ah appends: eight characters, no extension.
constexpr const char* kUniqueName = "12345678";

FileIdentity identity_of(const char* path) {
  char full[128];
  if (dos::true_name(path, full) != 0) return {};
  // FNV-1a, over the name DOS gives back.
  std::uint32_t hash = 2166136261u;
  for (const char* p = full; *p; ++p) hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
  return {true, static_cast<unsigned char>(full[0]), hash};
}

}  // namespace

int output_examine(const char* path, OutputTarget& target) {
  target = OutputTarget{};
  OutputKind& kind = target.kind;
  // The name as DOS takes it (upper case, cut to 8.3), its last part kept.
  char full[128];
  const char* name = dos::true_name(path, full) == 0 ? full : path;
  std::size_t length = std::strlen(name);
  if (length >= kPathSize) name += length - (kPathSize - 1);
  std::memcpy(target.final_name, name, std::strlen(name) + 1);
  std::uint16_t handle;
  if (dos::open_read_only(path, handle) == 0) {
    std::uint16_t info = 0;
    int error = dos::device_info(handle, info);
    (void)dos::close(handle);
    if (error) return error;
    kind = (info & dos::kIsDevice) ? OutputKind::kDevice : OutputKind::kRegular;
    if (kind == OutputKind::kDevice) return 0;
  }
  std::uint16_t attributes;
  int error = dos::attributes(path, attributes);
  if (error == kFileNotFound || error == kPathNotFound) {
    kind = OutputKind::kMissing;
    return 0;
  }
  if (error) return error;
  kind = (attributes & dos::kDirectory) ? OutputKind::kDirectory : OutputKind::kRegular;
  if (kind == OutputKind::kRegular) target.identity = identity_of(path);
  target.read_only = kind == OutputKind::kRegular && (attributes & kReadOnly);
  return 0;
}

// DOS has no links, so no file is ever to be made through one.
int output_open_file(const char* path, bool, FileHandle& handle) {
  std::uint16_t h;
  if (int error = dos::open_write_only(path, h)) return error;
  handle = h;
  return 0;
}

int output_create_beside(const char* path, FileHandle& handle, char (&temp)[kPathSize]) {
  std::size_t cut = 0;
  for (std::size_t i = 0; path[i]; ++i)
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') cut = i + 1;
  // The directory, and 13 bytes for the name DOS appends.
  if (cut + 13 > kPathSize) return kNoMoreFiles;
  char room[kPathSize];
  std::memcpy(room, path, cut);
  room[cut] = '\0';
  if (cut == 0) std::memcpy(room, ".\\", 3);
  // DOS would make it and then find no file there.
  std::memcpy(temp, room, std::strlen(room));
  std::memcpy(temp + std::strlen(room), kUniqueName, 9);
  bool over = disk_path_over_limit(temp);
  temp[0] = '\0';
  if (over) return kNewFileOverLimit;
  std::uint16_t h;
  if (int error = dos::create_unique(room, h)) return error;
  std::memcpy(temp, room, std::strlen(room) + 1);
  handle = h;
  return 0;
}

// The whole output goes into FILE itself only where FILE has other names
// or another owner, which DOS's files never have: the room is a new file
// beside it all the same.
int output_create_buffer(const char* path, FileHandle& handle, char (&temp)[kPathSize]) {
  return output_create_beside(path, handle, temp);
}

int output_open_device(const char* path, const OutputTarget&, FileHandle& handle) {
  std::uint16_t h;
  if (int error = dos::open_write_only(path, h)) return error;
  handle = h;
  return 0;
}

int output_redirect(FileHandle handle, FileHandle& saved) {
  std::uint16_t copy;
  if (int error = dos::duplicate(dos::kStdout, copy)) return error;
  if (int error = dos::duplicate_onto(static_cast<std::uint16_t>(handle), dos::kStdout)) {
    (void)dos::close(copy);
    return error;
  }
  saved = copy;
  return 0;
}

void output_restore(FileHandle saved) {
  (void)dos::duplicate_onto(static_cast<std::uint16_t>(saved), dos::kStdout);
  (void)dos::close(static_cast<std::uint16_t>(saved));
}

int output_replace(const char* temp, const char* path) {
  int error = dos::remove(path);
  if (error != 0 && error != kFileNotFound) return error;
  return dos::rename(temp, path);
}

void output_remove(const char* temp) { (void)dos::remove(temp); }

void output_guard(const char*) {}
