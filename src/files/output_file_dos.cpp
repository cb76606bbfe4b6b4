// DOS calls for --output FILE. A device (PRN, LPT1, NUL) opens under its
// name and says so in its device information. DOS has no inodes: a file's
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

FileIdentity identity_of(const char* path) {
  char full[128];
  if (dos::true_name(path, full) != 0) return {};
  // FNV-1a, over the name DOS gives back.
  std::uint32_t hash = 2166136261u;
  for (const char* p = full; *p; ++p) hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
  return {true, static_cast<unsigned char>(full[0]), hash};
}

}  // namespace

int output_examine(const char* path, OutputKind& kind, FileIdentity& identity) {
  identity = FileIdentity{};
  std::uint16_t handle;
  if (dos::open_read_only(path, handle) == 0) {
    std::uint16_t info = 0;
    int error = dos::device_info(handle, info);
    (void)dos::close(handle);
    if (error) return error;
    kind = (info & dos::kIsDevice) ? OutputKind::kDevice : OutputKind::kRegular;
    if (kind == OutputKind::kRegular) identity = identity_of(path);
    return 0;
  }
  std::uint16_t attributes;
  int error = dos::attributes(path, attributes);
  if (error == kFileNotFound || error == kPathNotFound) {
    kind = OutputKind::kMissing;
    return 0;
  }
  if (error) return error;
  kind = (attributes & dos::kDirectory) ? OutputKind::kDirectory : OutputKind::kRegular;
  if (kind == OutputKind::kRegular) identity = identity_of(path);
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
  std::uint16_t h;
  if (int error = dos::create_unique(room, h)) return error;
  std::memcpy(temp, room, std::strlen(room) + 1);
  handle = h;
  return 0;
}

int output_open_device(const char* path, FileHandle& handle) {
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
