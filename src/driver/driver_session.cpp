// Loading the driver file, and the end of the session. The save is in
// driver_save.cpp.
#include "driver/driver_session.h"

#include <cerrno>

namespace {

// The size field is 16 bits: a larger file could never be written back whole.
constexpr FileLength kMaxSize = 0xFFFF;

LoadResult load(DriverSession& session, const char* typed_path, const char* shown_path,
                OpenMode mode, int& error, unsigned& needs_kib) {
  DriverFile& file = session.file;
  DriverImage& image = session.image;
  if ((error = file_open(file, typed_path, shown_path, mode))) {
    // There, but only to be read.
    if (mode == OpenMode::kReadWrite && error != ENOENT &&
        file_open(file, typed_path, shown_path, OpenMode::kReadOnly) == 0) {
      (void)file_close(file);
      return LoadResult::kCannotWrite;
    }
    return LoadResult::kCannotOpen;
  }
  // Locked before the read, so that no other session's save is read half done.
  if (file_lock(file) == LockResult::kBusy) return LoadResult::kLocked;
  // Without an identity only the contents tell a changed file.
  if (file_identity(file, session.identity) != 0) session.identity = FileIdentity{};

  FileLength length = 0;
  if ((error = file_length(file, length))) return LoadResult::kNoMemory;
  if (length > kMaxSize) return LoadResult::kTooLarge;
  image.size = static_cast<std::uint16_t>(length);

  image.bytes = file_image_buffer(image.size);
  if (!image.bytes || !file_copy_buffer(image.size, session.read_copy)) {
    error = ENOMEM;
    needs_kib = file_memory_needed_kib(image.size);
    return LoadResult::kNoMemory;
  }
  std::size_t got = 0;
  error = file_read(file, image.bytes, image.size, got);
  if (got != image.size) return LoadResult::kShortRead;
  error = 0;
  copy_image_to_copy(session.read_copy.bytes, image.bytes, image.size);
  session.read_size = image.size;
  session.read_copy_whole = true;

  switch (check_driver_image(image)) {
    case ImageCheck::kGood: return LoadResult::kLoaded;
    case ImageCheck::kWrongVersion: return LoadResult::kWrongVersion;
    case ImageCheck::kGraphicsOutside: return LoadResult::kGraphicsOutside;
    case ImageCheck::kPrinterOutside: return LoadResult::kPrinterOutside;
  }
  return LoadResult::kLoaded;
}

}  // namespace

LoadReport load_driver(DriverSession& session, const char* typed_path, const char* shown_path,
                       OpenMode mode) {
  LoadReport report;
  report.result = load(session, typed_path, shown_path, mode, report.error, report.needs_kib);
  if (report.result == LoadResult::kCannotOpen) {
    report.over_path_limit = file_path_over_limit(typed_path, shown_path);
    report.kind = file_name_kind(typed_path, shown_path);
  }
  return report;
}

bool driver_file_as_read(const DriverSession& session) { return session.maybe_written_end == 0; }

void end_session(DriverSession& session) {
  file_release(session.file);
  file_free_image_buffer(session.image.bytes);
  file_free_copy_buffer(session.read_copy);
  session.image = DriverImage{};
  session.read_size = 0;
  session.read_copy_whole = false;
}
