// Runs the built kaltomod as a child process with scripted standard input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when killed by a signal
  int signal = 0;   // the signal that ended it, if any
};

struct RunOptions {
  std::vector<std::string> args;  // after the program name
  std::string input;              // standard input, through a pipe
  std::string cwd;                // empty: the test's own
  std::vector<std::string> wrapper;  // e.g. {"strace", "-f", ...}: run kaltomod under it
  std::string program;            // empty: kaltomod_path()
  int timeout_seconds = 20;       // a DOS run's runner keeps a limit of its own
};

// The kaltomod under test (KALTOMOD_BINARY, set by the build).
std::string kaltomod_path();
// The host's own build, which these tests were built beside: what another
// build's output may be held against.
std::string host_kaltomod_path();
// Whether that is the Windows build, run under Wine (KALTOMOD_TARGET=windows).
// A test of behaviour that only the POSIX build has (path mapping, ptys,
// strace, file modes) skips there: if (testing_windows_build()) GTEST_SKIP() << why;
bool testing_windows_build();
// Whether that is the DOS build, run under DOSBox (KALTOMOD_TARGET=dos):
// 8.3 names only, no blank in an argument, DOS's own path rules. A test of
// what DOS cannot have skips there: if (testing_dos_build()) GTEST_SKIP() << why;
bool testing_dos_build();
// Whether its DOS is DOSBox-X's (KALTOMOD_DOS_EMULATOR=dosbox-x, with the
// wrapper tests/dos/kaltomod-dosx) rather than DOSBox 0.74's.
bool testing_dosbox_x();
// Under the DOS build a test works in a short directory of its own, which
// DOS can reach wherever the build tree is; and a failure of the DOS runner
// itself (status 125, "kaltomod-dos: ...", such as an emulator that gave no
// result) is thrown, the test's one failure.
RunResult run_kaltomod(const RunOptions& options);

// A wrapper that runs kaltomod as a user who may not write another's files:
// as root (who may write anything) setpriv to user 65534, else none. False,
// with the reason in why, when that user cannot run it here.
bool unprivileged_wrapper(std::vector<std::string>& wrapper, std::string& why);

// A run fed step by step, for tests that act between its keys: start it,
// wait for what it prints, change the world, send the next keys.
struct LiveRun {
  LiveRun() = default;
  ~LiveRun();  // kills it if it still runs
  LiveRun(const LiveRun&) = delete;
  LiveRun& operator=(const LiveRun&) = delete;
  int pid = -1;
  int in = -1, out = -1, err = -1;
  RunResult result;  // out and err so far; status once finished
};
// options.input is sent at once; options.timeout_seconds bounds each wait.
void live_start(LiveRun& run, const RunOptions& options);
void live_send(LiveRun& run, const std::string& keys);
// Waits until standard output (or error) holds text; false after 20 s.
bool live_wait_out(LiveRun& run, const std::string& text);
bool live_wait_err(LiveRun& run, const std::string& text);
// Ends the input, reads everything left and waits for the end.
const RunResult& live_finish(LiveRun& run);

// A directory that is removed with everything in it when it goes; named
// in 8.3 form for the DOS build.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;
  std::string file(const std::string& name) const { return path + "/" + name; }
};
