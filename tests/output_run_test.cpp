// --output's order and rules (output_file.cpp) and what the run says, over
// the in-memory stand-in of the platform's calls: each call failing in
// turn, FILE and what lies beside it afterwards, the status and every line
// on standard error. Faults no real file system gives on demand (a close
// that fails after every write went well) are the point.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/platform_help.h"
#include "app/startup.h"
#include "console/console.h"
#include "console/terminal_memory.h"
#include "files/output_memory.h"

// --help's platform lines, which no case here shows: a platform file gives
// them to the program.
const char kHelpDirectory[] = "";
const char kHelpShowCharacters[] = "";
const char kHelpToPrinter[] = "";
const char kManualPlace[] = "";

void PrintTo(const MemoryOutputEntry& e, std::ostream* os) {
  *os << static_cast<int>(e.kind) << ":" << e.contents;
}

namespace {

using Names = std::map<std::string, MemoryOutputEntry>;

const MemoryOutputEntry kOld{OutputKind::kRegular, "old"};
const MemoryOutputEntry kNew{OutputKind::kRegular, kNewFile};
const MemoryOutputEntry kPrinter{OutputKind::kDevice, ""};

struct Fault {
  OutputCall call;
  unsigned nth;
  int error;
};

struct OutputCase {
  const char* name;
  const char* file;  // FILE
  Names before;
  std::vector<Fault> faults;
  Names after;
  std::string errors;  // after "kaltomod: FILE"
  int status;
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

std::string failed(const char* file, const char* what, int error) {
  return std::string("kaltomod: ") + file + what + (error ? std::string(": ") + std::strerror(error) : "") +
         "\n";
}
std::string not_written(const char* file) { return failed(file, ": nothing was written", 0); }

// The command's output, as standard output would carry it without --output.
std::string run_presets(const char* output, int& status) {
  std::vector<std::string> args = {"kaltomod", "--presets", "cp437"};
  if (output) args.insert(args.end(), {"--output", output});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  memory_terminal_reset("");
  reset_console();
  status = run_kaltomod(static_cast<int>(argv.size()), argv.data());
  flush_output();
  return memory_terminal_output();
}

class OutputFile : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputFile, EndsWithFileOldOrNewAndSaysWhatFailed) {
  const OutputCase& c = GetParam();
  int plain_status = 1;
  const std::string plain = run_presets(nullptr, plain_status);
  ASSERT_EQ(plain_status, 0);
  memory_output_reset();
  for (const auto& [name, entry] : c.before) memory_output_put(name, entry);
  for (const Fault& f : c.faults) memory_output_add_fault(f.call, f.nth, f.error);
  int status = 1;
  const std::string out = run_presets(c.file, status);
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(memory_terminal_errors(), c.errors);
  EXPECT_EQ(memory_output_names(), c.after);
  // What went out went to FILE, standard output given back either way.
  if (c.status == 0) {
    EXPECT_EQ(out, plain);
  }
  EXPECT_FALSE(memory_output_redirected());
  EXPECT_EQ(memory_output_open_handles(), 0u);
}

constexpr const char* kFile = "OUT.TXT";
constexpr const char* kDevice = "PRN";

INSTANTIATE_TEST_SUITE_P(
    Calls, OutputFile,
    ::testing::Values(
        OutputCase{"ANewFile", kFile, {}, {}, {{kFile, kNew}}, "", 0},
        OutputCase{"OverAFile", kFile, {{kFile, kOld}}, {}, {{kFile, kNew}}, "", 0},
        OutputCase{"ToADevice", kDevice, {{kDevice, kPrinter}}, {}, {{kDevice, kPrinter}}, "", 0},
        OutputCase{"CallsCutShortBySignalsAreMadeAgain", kFile, {{kFile, kOld}},
                   {{OutputCall::kCreate, 1, kInterrupted}, {OutputCall::kSync, 1, kInterrupted}},
                   {{kFile, kNew}}, "", 0},
        OutputCase{"ADeviceOpenCutShortIsMadeAgain", kDevice, {{kDevice, kPrinter}},
                   {{OutputCall::kOpenDevice, 1, kInterrupted}}, {{kDevice, kPrinter}}, "", 0},
        OutputCase{"TheNewFilesCloseFails", kFile, {{kFile, kOld}}, {{OutputCall::kClose, 1, EIO}},
                   {{kFile, kOld}}, failed(kFile, ": the close failed", EIO) + not_written(kFile), 1},
        OutputCase{"TheNewFilesCloseFailsWithNoFileThere", kFile, {}, {{OutputCall::kClose, 1, EIO}},
                   {}, failed(kFile, ": the close failed", EIO) + not_written(kFile), 1},
        OutputCase{"ADevicesCloseFails", kDevice, {{kDevice, kPrinter}}, {{OutputCall::kClose, 1, EIO}},
                   {{kDevice, kPrinter}}, failed(kDevice, ": the close failed", EIO), 1},
        OutputCase{"TheFlushFails", kFile, {{kFile, kOld}}, {{OutputCall::kSync, 1, EIO}},
                   {{kFile, kOld}}, failed(kFile, ": the flush to disk failed", EIO) + not_written(kFile),
                   1},
        OutputCase{"TheRenameFails", kFile, {{kFile, kOld}}, {{OutputCall::kReplace, 1, EACCES}},
                   {{kFile, kOld}},
                   failed(kFile, ": can't put the new file in its place", EACCES) + not_written(kFile), 1},
        OutputCase{"NoNewFileCanBeMade", kFile, {{kFile, kOld}}, {{OutputCall::kCreate, 1, EACCES}},
                   {{kFile, kOld}}, failed(kFile, ": can't make a new file beside it", EACCES), 1},
        OutputCase{"StandardOutputCannotBeSentThere", kFile, {{kFile, kOld}},
                   {{OutputCall::kRedirect, 1, EMFILE}}, {{kFile, kOld}},
                   failed(kFile, ": can't send the output there", EMFILE), 1},
        OutputCase{"TheDeviceDoesNotOpen", kDevice, {{kDevice, kPrinter}},
                   {{OutputCall::kOpenDevice, 1, EACCES}}, {{kDevice, kPrinter}},
                   failed(kDevice, ": can't open it for writing", EACCES), 1},
        OutputCase{"WhatFileIsCannotBeTold", kFile, {{kFile, kOld}}, {{OutputCall::kExamine, 1, EACCES}},
                   {{kFile, kOld}}, failed(kFile, "", EACCES), 1},
        OutputCase{"ADirectory", kFile, {{kFile, {OutputKind::kDirectory, ""}}}, {},
                   {{kFile, {OutputKind::kDirectory, ""}}},
                   failed(kFile, " is a directory: --output needs a file", 0), 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
