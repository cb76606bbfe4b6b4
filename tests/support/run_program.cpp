#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

std::string kaltomod_path() {
  const char* env = std::getenv("KALTOMOD_BINARY");
  return env ? env : KALTOMOD_BINARY;
}

std::string host_kaltomod_path() { return KALTOMOD_BINARY; }

namespace {

bool target_is(const char* name) {
  const char* env = std::getenv("KALTOMOD_TARGET");
  return env && std::string(env) == name;
}

}  // namespace

bool testing_windows_build() { return target_is("windows"); }

bool testing_dos_build() { return target_is("dos"); }

bool testing_dosbox_x() {
  const char* env = std::getenv("KALTOMOD_DOS_EMULATOR");
  return testing_dos_build() && env && std::string(env) == "dosbox-x";
}

// When this returns false, wrapper still holds the setpriv command, so go by the answer and not by
// whether the vector is empty.
bool unprivileged_wrapper(std::vector<std::string>& wrapper, std::string& why) {
  wrapper.clear();
  if (geteuid() != 0) return true;
  wrapper = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  // The probe takes the same setpriv options as the wrapper, so success shows both that setpriv
  // works here and that user 65534 can reach and execute the binary.
  std::string probe = "setpriv --reuid=65534 --regid=65534 --clear-groups test -x '" +
                      kaltomod_path() + "' 2>/dev/null";
  if (std::system(probe.c_str()) == 0) return true;
  why = "running as root, and setpriv cannot run " + kaltomod_path() + " as user 65534";
  return false;
}

namespace {

// Longer than tests/dos/kaltomod-dos can take: two runs at DOSBox-X's
// limit, each with the runner's own margin.
constexpr int kDosRunnerSeconds = 300;

// Starts kaltomod (under its wrapper) on three pipes; in, out and err are
// the test's ends of them.
pid_t spawn(const RunOptions& options, int& in_end, int& out_end, int& err_end) {
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe");
  std::vector<std::string> argv = options.wrapper;
  argv.push_back(options.program.empty() ? kaltomod_path() : options.program);
  argv.insert(argv.end(), options.args.begin(), options.args.end());

  pid_t pid = fork();
  if (pid == 0) {
    // Gone with the test, should it be killed at its time limit.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    execvp(cargv[0], cargv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  signal(SIGPIPE, SIG_IGN);
  in_end = in[1];
  out_end = out[0];
  err_end = err[0];
  return pid;
}

}  // namespace

RunResult run_kaltomod(const RunOptions& options) {
  int in[2], out[2], err[2];
  pid_t pid = spawn(options, in[1], out[0], err[0]);
  fcntl(in[1], F_SETFL, O_NONBLOCK);

  RunResult result;
  std::size_t sent = 0;
  if (options.input.empty()) {
    close(in[1]);
    in[1] = -1;
  }
  // A DOS run is timed by its runner, which makes a run that gave no result
  // once more before it says so: the test waits for that.
  int seconds = options.timeout_seconds;
  if (testing_dos_build()) seconds = std::max(seconds, kDosRunnerSeconds);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool out_open = true, err_open = true;
  while (out_open || err_open) {
    pollfd fds[3];
    int n = 0;
    if (out_open) fds[n++] = {out[0], POLLIN, 0};
    if (err_open) fds[n++] = {err[0], POLLIN, 0};
    if (in[1] >= 0) fds[n++] = {in[1], POLLOUT, 0};
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    deadline - std::chrono::steady_clock::now())
                                    .count());
    if (left <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, n, left) <= 0) continue;
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      if (fds[i].fd == in[1]) {
        ssize_t w = write(in[1], options.input.data() + sent, options.input.size() - sent);
        if (w > 0) sent += static_cast<std::size_t>(w);
        if (w < 0 || sent == options.input.size()) {
          close(in[1]);
          in[1] = -1;
        }
        continue;
      }
      char buf[65536];
      ssize_t r = read(fds[i].fd, buf, sizeof buf);
      bool is_out = fds[i].fd == out[0];
      if (r <= 0) {
        (is_out ? out_open : err_open) = false;
        continue;
      }
      (is_out ? result.out : result.err).append(buf, static_cast<std::size_t>(r));
    }
  }
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  close(err[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  // The DOS runner's own failure (the emulator gave no result, or it could
  // not run the program) is the test's one failure, in the runner's words,
  // not a mismatch in each assertion that follows.
  if (testing_dos_build() && result.status == 125 && result.err.rfind("kaltomod-dos: ", 0) == 0)
    throw std::runtime_error(result.err.substr(0, result.err.find_last_not_of('\n') + 1));
  return result;
}

TempDir::TempDir() {
  // The DOS name is exactly eight characters, the most that 8.3 allows.
  const char* name = testing_dos_build() ? "kmXXXXXX" : "kaltomod-test-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs this writable string, and path is copied only
  // afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / name).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  path = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

namespace {

// DOS reaches only short names, and the build tree may lie under any path
// (a folder "My Projects"): a run of the DOS build starts in a directory
// of this test's own, named as DOS names it, which goes when the test ends.
struct DosWorkingDirectory {
  std::unique_ptr<TempDir> dir;
  DosWorkingDirectory() {
    if (!testing_dos_build()) return;
    dir = std::make_unique<TempDir>();
    if (chdir(dir->path.c_str()) != 0) throw std::runtime_error("chdir " + dir->path);
  }
};
const DosWorkingDirectory dos_working_directory;

}  // namespace

void live_start(LiveRun& run, const RunOptions& options) {
  run.pid = spawn(options, run.in, run.out, run.err);
  live_send(run, options.input);
}

void live_send(LiveRun& run, const std::string& keys) {
  for (std::size_t sent = 0; sent < keys.size() && run.in >= 0;) {
    ssize_t w = write(run.in, keys.data() + sent, keys.size() - sent);
    if (w <= 0) break;
    sent += static_cast<std::size_t>(w);
  }
}

namespace {

// Reads what has arrived, waiting up to ms; false once both outputs ended.
bool live_read(LiveRun& run, int ms) {
  pollfd fds[2];
  int n = 0;
  if (run.out >= 0) fds[n++] = {run.out, POLLIN, 0};
  if (run.err >= 0) fds[n++] = {run.err, POLLIN, 0};
  if (n == 0) return false;
  if (poll(fds, n, ms) <= 0) return true;
  for (int i = 0; i < n; ++i) {
    if (!fds[i].revents) continue;
    char buf[65536];
    ssize_t r = read(fds[i].fd, buf, sizeof buf);
    bool is_out = fds[i].fd == run.out;
    // Setting the closed end to -1 keeps it out of later polls; once both are -1, live_read()
    // returns false.
    if (r <= 0) {
      close(fds[i].fd);
      (is_out ? run.out : run.err) = -1;
    } else {
      (is_out ? run.result.out : run.result.err).append(buf, static_cast<std::size_t>(r));
    }
  }
  return true;
}

bool live_wait(LiveRun& run, const std::string& text, bool err) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string& seen = err ? run.result.err : run.result.out;
    // The search covers all output since the start, so text printed before this call matches at
    // once. To wait for a prompt's second appearance, include something that is new around it.
    if (seen.find(text) != std::string::npos) return true;
    if (!live_read(run, 50)) return seen.find(text) != std::string::npos;
  }
  return false;
}

}  // namespace

bool live_wait_out(LiveRun& run, const std::string& text) { return live_wait(run, text, false); }
bool live_wait_err(LiveRun& run, const std::string& text) { return live_wait(run, text, true); }

const RunResult& live_finish(LiveRun& run) {
  if (run.in >= 0) close(run.in);
  run.in = -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Past the deadline the child is killed, but reading goes on until both pipes end, so its last
  // output is kept.
  while (live_read(run, 50))
    if (std::chrono::steady_clock::now() > deadline) kill(run.pid, SIGKILL);
  int wstatus = 0;
  if (run.pid > 0) waitpid(run.pid, &wstatus, 0);
  // Tells the destructor that nothing is left to kill or reap.
  run.pid = -1;
  if (WIFEXITED(wstatus)) run.result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) run.result.signal = WTERMSIG(wstatus);
  return run.result;
}

LiveRun::~LiveRun() {
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  for (int fd : {in, out, err})
    if (fd >= 0) close(fd);
}
