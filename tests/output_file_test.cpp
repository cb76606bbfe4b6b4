// --output's rules over FILE as each platform's calls tell what it is:
// what is refused before anything is made, and which way the output goes
// (a new file beside FILE, or a room for it before it goes into FILE
// itself). The read-only attribute, which Wine and DOSBox do not show to
// a run as root, is shown here.
#include "files/output_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "files/file_memory.h"
#include "files/output_file_memory.h"

namespace {

OutputTarget regular() {
  OutputTarget t;
  t.kind = OutputKind::kRegular;
  t.identity = {true, 1, 2};
  std::strcpy(t.final_name, "DIR\\OUT.TXT");
  return t;
}

struct BeginCase {
  const char* what;
  const char* path;
  OutputTarget target;
  std::vector<std::pair<OutputCall, int>> failing;
  OutputReport report;  // failure, error and port
  // Which calls are made (each at least once) and which are not.
  std::vector<OutputCall> made;
  std::vector<OutputCall> not_made;
};

std::vector<BeginCase> begin_cases() {
  OutputTarget read_only = regular();
  read_only.read_only = true;
  OutputTarget named = regular();
  std::strcpy(named.final_name, "C:\\ELSE\\kalto3.cod");
  OutputTarget missing;
  OutputTarget nowhere;
  nowhere.no_device = true;
  OutputTarget port;
  port.kind = OutputKind::kDevice;
  port.port = OutputPort::kPrinter;
  OutputTarget device;
  device.kind = OutputKind::kDevice;
  OutputTarget linked = regular();
  linked.in_place = true;
  OutputTarget dangling;
  dangling.in_place = true;
  OutputTarget directory;
  directory.kind = OutputKind::kDirectory;
  using C = OutputCall;
  using F = OutputFailure;
  return {
      {"a read-only FILE", "OUT.TXT", read_only, {}, {F::kOpenFile, kAccessDenied},
       {}, {C::kOpenFile, C::kCreateBeside, C::kCreateBuffer, C::kRedirect}},
      {"the driver's name, given", "A\\Kalto3.Cod", regular(), {}, {F::kIsDriver, 0},
       {}, {C::kOpenFile, C::kCreateBeside, C::kRedirect}},
      {"the driver's name, where FILE leads", "OUT.TXT", named, {}, {F::kIsDriver, 0},
       {}, {C::kOpenFile, C::kCreateBeside, C::kRedirect}},
      {"a directory", "SUB", directory, {}, {F::kIsDirectory, 0}, {}, {C::kCreateBeside}},
      {"what FILE is, not told", "OUT.TXT", regular(), {{C::kExamine, EIO}}, {F::kExamine, EIO},
       {}, {C::kOpenFile, C::kCreateBeside}},
      {"missing where only devices are", "/dev/lp9", nowhere, {}, {F::kNoDevice, 0},
       {}, {C::kCreateBeside, C::kOpenDevice}},
      {"a port that is not there", "LPT9", port, {{C::kOpenDevice, kNoSuchDevice}},
       {F::kNoDevice, 0, OutputPort::kPrinter}, {C::kOpenDevice}, {C::kCreateBeside, C::kRedirect}},
      {"a device that fails to open", "COM1", device, {{C::kOpenDevice, EIO}}, {F::kOpenDevice, EIO},
       {C::kOpenDevice}, {C::kCreateBeside}},
      {"a device", "NUL", device, {}, {}, {C::kOpenDevice, C::kRedirect}, {C::kCreateBeside, C::kOpenFile}},
      {"a FILE that may not be written", "OUT.TXT", regular(), {{C::kOpenFile, EACCES}},
       {F::kOpenFile, EACCES}, {C::kOpenFile}, {C::kCreateBeside, C::kCreateBuffer}},
      {"a plain FILE", "OUT.TXT", regular(), {}, {}, {C::kOpenFile, C::kCreateBeside, C::kRedirect},
       {C::kCreateBuffer}},
      {"no FILE yet", "OUT.TXT", missing, {}, {}, {C::kCreateBeside, C::kRedirect},
       {C::kOpenFile, C::kCreateBuffer}},
      {"no FILE yet, and no new file", "OUT.TXT", missing, {{C::kCreateBeside, EACCES}},
       {F::kCreate, EACCES}, {C::kCreateBeside}, {C::kCreateBuffer, C::kRedirect}},
      {"a new file over the full path's limit", "OUT.TXT", regular(), {{C::kCreateBeside, kNewFileOverLimit}},
       {F::kNewOverLimit, 0}, {C::kCreateBeside}, {C::kCreateBuffer, C::kRedirect}},
      {"a FILE whose directory takes no new file", "OUT.TXT", regular(), {{C::kCreateBeside, EACCES}}, {},
       {C::kOpenFile, C::kCreateBeside, C::kCreateBuffer, C::kRedirect}, {}},
      {"a FILE of more names", "OUT.TXT", linked, {}, {}, {C::kOpenFile, C::kCreateBuffer, C::kRedirect},
       {C::kCreateBeside}},
      {"a link to no file yet", "OUT.TXT", dangling, {}, {}, {C::kOpenFile, C::kCreateBuffer, C::kRedirect},
       {C::kCreateBeside}},
      {"no room for the whole output", "OUT.TXT", linked, {{C::kCreateBuffer, ENOSPC}}, {F::kCreate, ENOSPC},
       {C::kCreateBuffer}, {C::kRedirect}},
      {"standard output", "-", regular(), {}, {}, {},
       {C::kExamine, C::kOpenFile, C::kCreateBeside, C::kOpenDevice, C::kRedirect}},
  };
}

TEST(OutputBegin, RefusesBeforeAnythingIsMadeAndPicksWhereTheOutputGoes) {
  for (const BeginCase& c : begin_cases()) {
    SCOPED_TRACE(c.what);
    const std::uint8_t old[] = {'o', 'l', 'd'};
    memory_file_reset(old, sizeof old);
    output_memory_reset(c.target);
    for (const auto& [call, error] : c.failing) output_memory_fail(call, error);
    CommandOutput out;
    OutputReport r = output_begin(out, c.path, nullptr);
    EXPECT_EQ(r.failure, c.report.failure);
    EXPECT_EQ(r.error, c.report.error);
    EXPECT_EQ(r.port, c.report.port);
    EXPECT_FALSE(r.part_written);
    for (OutputCall call : c.made) EXPECT_NE(output_memory_calls(call), 0u) << static_cast<int>(call);
    for (OutputCall call : c.not_made) EXPECT_EQ(output_memory_calls(call), 0u) << static_cast<int>(call);
    // A refusal leaves nothing open and standard output where it was.
    if (r.failure != OutputFailure::kNone) {
      EXPECT_EQ(out.handle, kNoFile);
      EXPECT_EQ(out.file, kNoFile);
      EXPECT_EQ(output_memory_calls(OutputCall::kRestore), output_memory_calls(OutputCall::kRedirect));
    }
    EXPECT_EQ(memory_file_contents(), std::vector<std::uint8_t>(old, old + sizeof old));
    (void)output_end(out, false);
  }
}

// A FILE that a session holds (another kaltomod's lock on it) is refused
// as the driver is, whatever its name.
TEST(OutputBegin, AFileASessionHoldsIsTheDriver) {
  const std::uint8_t old[] = {'o', 'l', 'd'};
  memory_file_reset(old, sizeof old);
  memory_file_add_fault({FileCall::kLock, 1, EWOULDBLOCK});
  output_memory_reset(regular());
  CommandOutput out;
  OutputReport r = output_begin(out, "OUT.TXT", nullptr);
  EXPECT_EQ(r.failure, OutputFailure::kIsDriver);
  EXPECT_EQ(output_memory_calls(OutputCall::kCreateBeside), 0u);
  EXPECT_EQ(memory_file_calls(FileCall::kClose), 1u);
}

}  // namespace
