#include "files/output_file.h"

#include "files/driver_name.h"
#include "files/file_io.h"

namespace {

OutputReport failed(OutputFailure failure, int error) { return {failure, error}; }

// Standard output back, every handle closed and the new file, unless kept,
// gone.
void give_up(CommandOutput& out) {
  if (out.saved != kNoFile) output_restore(out.saved);
  out.saved = kNoFile;
  if (out.handle != kNoFile) (void)disk_close(out.handle);
  out.handle = kNoFile;
  if (out.file != kNoFile) (void)disk_close(out.file);
  out.file = kNoFile;
  if (out.temp[0]) output_remove(out.temp);
  output_guard(nullptr);
  out.temp[0] = '\0';
}

// The whole output, from the start of its room, into FILE itself.
OutputReport copy_into_file(CommandOutput& out) {
  // Nothing of FILE has changed until the first write into it.
  if (int error = disk_rewind(out.handle)) return failed(OutputFailure::kReadBack, error);
  std::uint8_t piece[512];
  FileLength length = 0;
  DriverFile into;
  into.handle = out.file;
  for (;;) {
    std::size_t got = 0;
    int error;
    do error = disk_read(out.handle, piece, sizeof piece, got);
    while (error == kInterrupted);
    if (error) return {OutputFailure::kReadBack, error, OutputPort::kNone, length > 0};
    if (got == 0) break;
    std::size_t put = 0;
    if (int write_error = file_write(into, piece, got, put))
      return {OutputFailure::kWrite, write_error, OutputPort::kNone, true};
    length += got;
  }
  if (int error = disk_set_length(out.file, length))
    return {OutputFailure::kSetLength, error, OutputPort::kNone, true};
  if (int error = retried([&] { return disk_sync(out.file); }))
    return {OutputFailure::kSync, error, OutputPort::kNone, true};
  int error = disk_close(out.file);
  out.file = kNoFile;
  if (error) return {OutputFailure::kClose, error, OutputPort::kNone, true};
  return {};
}

// A regular FILE (or one a link is to make): opened for writing first, so
// that it is refused as "> FILE" refuses it and one a session holds is
// told; then the new file beside it, or the room for the whole output.
OutputReport begin_file(CommandOutput& out, const OutputTarget& target) {
  bool exists = target.kind == OutputKind::kRegular;
  if (exists && target.read_only) return failed(OutputFailure::kOpenFile, kAccessDenied);
  if (exists || target.in_place) {
    if (int error = retried([&] { return output_open_file(out.path, !exists, out.file); })) {
      out.file = kNoFile;
      return failed(OutputFailure::kOpenFile, error);
    }
    FileHandle lock = kNoFile;
    LockResult locked = disk_lock(out.file, OpenMode::kReadWrite, lock);
    if (locked == LockResult::kLocked) (void)disk_close(lock);
    if (locked == LockResult::kBusy) return failed(OutputFailure::kIsDriver, 0);
  }
  if (!target.in_place) {
    int error = retried([&] { return output_create_beside(out.path, out.handle, out.temp); });
    if (error == 0) {
      output_guard(out.temp);
      if (out.file != kNoFile) (void)disk_close(out.file);
      out.file = kNoFile;
      return {};
    }
    out.handle = kNoFile;
    if (error == kNewFileOverLimit) return failed(OutputFailure::kNewOverLimit, 0);
    // What "> FILE" writes needs no new file: FILE itself takes the output.
    if (!exists) return failed(OutputFailure::kCreate, error);
  }
  if (int error = retried([&] { return output_create_buffer(out.path, out.handle, out.temp); })) {
    out.handle = kNoFile;
    return failed(OutputFailure::kCreate, error);
  }
  output_guard(out.temp);
  return {};
}

}  // namespace

OutputReport output_begin(CommandOutput& out, const char* path, const char* driver_path) {
  out = CommandOutput{};
  out.path = path;
  if (path[0] == '-' && path[1] == '\0') {
    out.to_standard_output = true;
    return {};
  }
  if (disk_path_over_limit(path)) return failed(OutputFailure::kOverLimit, 0);
  OutputTarget target;
  if (int error = output_examine(path, target)) return failed(OutputFailure::kExamine, error);
  if (target.kind == OutputKind::kDirectory) return failed(OutputFailure::kIsDirectory, 0);
  if (target.no_device) return failed(OutputFailure::kNoDevice, 0);
  // A file of the driver's name is one (or would hide one) wherever it is.
  if (target.kind != OutputKind::kDevice && (is_driver_name(path) || is_driver_name(target.final_name)))
    return failed(OutputFailure::kIsDriver, 0);
  if (target.kind == OutputKind::kRegular && driver_path) {
    OutputTarget driver;
    // Only two known identities that differ tell FILE from the driver.
    if (output_examine(driver_path, driver) != 0 || same_file(target.identity, driver.identity))
      return failed(OutputFailure::kIsDriver, 0);
  }
  out.device = target.kind == OutputKind::kDevice;
  if (out.device) {
    if (int error = retried([&] { return output_open_device(path, target, out.handle); })) {
      out.handle = kNoFile;
      if (error == kNoSuchDevice) return {OutputFailure::kNoDevice, 0, target.port};
      return failed(OutputFailure::kOpenDevice, error);
    }
  } else {
    OutputReport begun = begin_file(out, target);
    if (begun.failure != OutputFailure::kNone) {
      give_up(out);
      return begun;
    }
  }
  if (int redirect_error = output_redirect(out.handle, out.saved)) {
    out.saved = kNoFile;
    give_up(out);
    return failed(OutputFailure::kRedirect, redirect_error);
  }
  return {};
}

OutputReport output_end(CommandOutput& out, bool keep) {
  if (out.to_standard_output) return {};
  if (!keep) {
    give_up(out);
    return {};
  }
  output_restore(out.saved);
  out.saved = kNoFile;
  if (out.device) {
    // A printer has taken what it was sent: the close tells the last of it.
    int error = disk_close(out.handle);
    out.handle = kNoFile;
    return error ? failed(OutputFailure::kClose, error) : OutputReport{};
  }
  if (out.file != kNoFile) {
    OutputReport copied = copy_into_file(out);
    give_up(out);
    return copied;
  }
  if (int error = retried([&] { return disk_sync(out.handle); })) {
    give_up(out);
    return failed(OutputFailure::kSync, error);
  }
  int close_error = disk_close(out.handle);
  out.handle = kNoFile;
  if (close_error) {
    give_up(out);
    return failed(OutputFailure::kClose, close_error);
  }
  if (int error = output_replace(out.temp, out.path)) {
    give_up(out);
    return failed(OutputFailure::kReplace, error);
  }
  output_guard(nullptr);
  out.temp[0] = '\0';
  return {};
}
