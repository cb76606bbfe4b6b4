#include "files/output_file.h"

namespace {

OutputReport failed(OutputFailure failure, int error) { return {failure, error}; }

// Standard output back, and the new file closed and, unless kept, gone.
void give_up(CommandOutput& out) {
  if (out.saved != kNoFile) output_restore(out.saved);
  out.saved = kNoFile;
  if (out.handle != kNoFile) (void)disk_close(out.handle);
  out.handle = kNoFile;
  if (!out.device && out.temp[0]) output_remove(out.temp);
  out.temp[0] = '\0';
}

}  // namespace

OutputReport output_begin(CommandOutput& out, const char* path, const char* driver_path) {
  out = CommandOutput{};
  out.path = path;
  OutputKind kind;
  FileIdentity identity;
  if (int error = output_examine(path, kind, identity)) return failed(OutputFailure::kExamine, error);
  if (kind == OutputKind::kDirectory) return failed(OutputFailure::kIsDirectory, 0);
  if (kind == OutputKind::kRegular && driver_path) {
    OutputKind driver_kind;
    FileIdentity driver;
    // Only two known identities that differ tell FILE from the driver.
    if (output_examine(driver_path, driver_kind, driver) != 0 || same_file(identity, driver))
      return failed(OutputFailure::kIsDriver, 0);
  }
  out.device = kind == OutputKind::kDevice;
  int error = out.device
                  ? retried([&] { return output_open_device(path, out.handle); })
                  : retried([&] { return output_create_beside(path, out.handle, out.temp); });
  if (error) {
    out.handle = kNoFile;
    return failed(out.device ? OutputFailure::kOpenDevice : OutputFailure::kCreate, error);
  }
  if (int redirect_error = output_redirect(out.handle, out.saved)) {
    out.saved = kNoFile;
    give_up(out);
    return failed(OutputFailure::kRedirect, redirect_error);
  }
  return {};
}

OutputReport output_end(CommandOutput& out, bool keep) {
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
  out.temp[0] = '\0';
  return {};
}
