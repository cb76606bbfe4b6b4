#include "pty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "run_program.h"

namespace {

using Clock = std::chrono::steady_clock;

int ms_left(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void take_event(PtyRun& run, int wstatus) {
  if (WIFSTOPPED(wstatus)) {
    run.stopped = true;
  } else if (WIFCONTINUED(wstatus)) {
    run.stopped = false;
    ++run.continued;
  } else if (WIFEXITED(wstatus)) {
    run.exited = true;
    run.status = WEXITSTATUS(wstatus);
  } else if (WIFSIGNALED(wstatus)) {
    run.exited = true;
    run.signal = WTERMSIG(wstatus);
  }
}

// One round of reading whatever is there, waiting at most ms for it.
void pump(PtyRun& run, int ms) {
  pollfd fds[2];
  int n = 0;
  if (!run.output_ended) fds[n++] = {run.master, POLLIN, 0};
  if (run.events >= 0) fds[n++] = {run.events, POLLIN, 0};
  if (n == 0) return;
  if (poll(fds, static_cast<nfds_t>(n), ms) <= 0) return;
  for (int i = 0; i < n; ++i) {
    if (!fds[i].revents) continue;
    if (fds[i].fd == run.master) {
      char buf[4096];
      ssize_t got = read(run.master, buf, sizeof buf);
      // EIO once every slave descriptor is closed and all was read.
      if (got > 0) run.output.append(buf, static_cast<std::size_t>(got));
      else if (got == 0 || errno != EINTR) run.output_ended = true;
    } else {
      int wstatus;
      ssize_t got = read(run.events, &wstatus, sizeof wstatus);
      if (got == static_cast<ssize_t>(sizeof wstatus)) {
        take_event(run, wstatus);
      } else if (got <= 0 && errno != EINTR) {
        close(run.events);
        run.events = -1;
      }
    }
  }
}

[[noreturn]] void run_kaltomod_in_foreground(const char* slave_name, const std::string& cwd,
                                             std::vector<char*>& argv,
                                             std::vector<std::string>& env) {
  int tty = open(slave_name, O_RDWR);
  if (tty < 0) _exit(125);
  setpgid(0, 0);
  // Take the foreground from the background, as a shell's child does.
  signal(SIGTTOU, SIG_IGN);
  tcsetpgrp(tty, getpgrp());
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  rlimit no_core{0, 0};  // SIGQUIT would leave a core file behind
  setrlimit(RLIMIT_CORE, &no_core);
  dup2(tty, 0);
  dup2(tty, 1);
  dup2(tty, 2);
  if (tty > 2) close(tty);
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
  for (std::string& entry : env) putenv(entry.data());
  // Gone with its leader: a test killed at its time limit leaves no
  // kaltomod behind on a closed terminal.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  execv(argv[0], argv.data());
  _exit(127);
}

// The session leader: owns the terminal, starts kaltomod in its own
// process group and reports each change of its state, as a shell's job
// table would see it.
[[noreturn]] void lead_session(const char* slave_name, int events, const std::string& cwd,
                               std::vector<char*>& argv, std::vector<std::string>& env) {
  setsid();
  int tty = open(slave_name, O_RDWR);  // becomes the controlling terminal
  if (tty < 0) _exit(125);
  pid_t child = fork();
  if (child == 0) {
    close(events);
    run_kaltomod_in_foreground(slave_name, cwd, argv, env);
  }
  close(tty);
  if (child < 0) _exit(124);
  setpgid(child, child);
  int pid_as_int = child;
  if (write(events, &pid_as_int, sizeof pid_as_int) != sizeof pid_as_int) _exit(123);
  for (;;) {
    int wstatus;
    pid_t r = waitpid(child, &wstatus, WUNTRACED | WCONTINUED);
    if (r < 0) {
      if (errno == EINTR) continue;
      _exit(122);
    }
    if (write(events, &wstatus, sizeof wstatus) != sizeof wstatus) _exit(121);
    if (WIFEXITED(wstatus) || WIFSIGNALED(wstatus)) _exit(0);
  }
}

}  // namespace

termios pty_default_settings() {
  termios t{};
  t.c_iflag = ICRNL | IXON | IUTF8;
  t.c_oflag = OPOST | ONLCR;
  t.c_cflag = CS8 | CREAD | B38400;
  t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE | IEXTEN;
  t.c_cc[VINTR] = 0x03;
  t.c_cc[VQUIT] = 0x1C;
  t.c_cc[VERASE] = 0x7F;
  t.c_cc[VKILL] = 0x15;
  t.c_cc[VEOF] = 0x04;
  t.c_cc[VSTART] = 0x11;
  t.c_cc[VSTOP] = 0x13;
  t.c_cc[VSUSP] = 0x1A;
  t.c_cc[VWERASE] = 0x17;
  t.c_cc[VREPRINT] = 0x12;
  t.c_cc[VLNEXT] = 0x16;
  t.c_cc[VMIN] = 3;
  t.c_cc[VTIME] = 7;
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  return t;
}

PtyRun::~PtyRun() {
  if (pid > 0 && !exited) kill(pid, SIGKILL);
  if (leader > 0) {
    while (!exited && events >= 0) pump(*this, 1000);
    waitpid(leader, nullptr, 0);
  }
  if (master >= 0) close(master);
  if (events >= 0) close(events);
}

bool pty_start(PtyRun& run, const std::vector<std::string>& args, const std::string& cwd,
               const termios& settings, std::string* why, const std::vector<std::string>& env,
               const std::vector<std::string>& wrapper) {
  auto fail = [&](const char* what) {
    if (why) *why = std::string(what) + ": " + std::strerror(errno);
    return false;
  };
  run.master = posix_openpt(O_RDWR | O_NOCTTY);
  if (run.master < 0) return fail("posix_openpt");
  fcntl(run.master, F_SETFD, FD_CLOEXEC);
  if (grantpt(run.master) != 0 || unlockpt(run.master) != 0) return fail("grantpt/unlockpt");
  const char* name = ptsname(run.master);
  if (!name) return fail("ptsname");
  std::string slave_name = name;
  // On Linux the master reads and sets the slave's settings.
  if (tcsetattr(run.master, TCSANOW, &settings) != 0 || tcgetattr(run.master, &run.initial) != 0)
    return fail("tcsetattr");
  winsize size{24, 80, 0, 0};
  ioctl(run.master, TIOCSWINSZ, &size);

  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return fail("pipe2");
  std::vector<std::string> argv_strings = wrapper;
  argv_strings.push_back(kaltomod_path());
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);

  run.leader = fork();
  if (run.leader < 0) return fail("fork");
  if (run.leader == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // gone with the test
    close(pipe_fds[0]);
    close(run.master);
    std::vector<std::string> env_copy = env;
    lead_session(slave_name.c_str(), pipe_fds[1], cwd, argv, env_copy);
  }
  close(pipe_fds[1]);
  run.events = pipe_fds[0];

  pollfd p{run.events, POLLIN, 0};
  int pid_as_int = 0;
  if (poll(&p, 1, 20000) <= 0 ||
      read(run.events, &pid_as_int, sizeof pid_as_int) != sizeof pid_as_int) {
    if (why) *why = "the session leader did not start kaltomod";
    return false;
  }
  run.pid = pid_as_int;
  return true;
}

void pty_send(PtyRun& run, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t w = write(run.master, bytes.data() + sent, bytes.size() - sent);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    sent += static_cast<std::size_t>(w);
  }
}

bool pty_wait(PtyRun& run, const std::function<bool()>& done, int seconds) {
  auto deadline = Clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (done()) return true;
    if (run.exited && run.output_ended) return false;
    int left = ms_left(deadline);
    if (left == 0) return false;
    // Short rounds: settings change without any event to wake us.
    pump(run, left < 10 ? left : 10);
  }
}

bool pty_expect(PtyRun& run, const std::string& text, int seconds) {
  std::size_t at = std::string::npos;
  bool found = pty_wait(
      run,
      [&] {
        at = run.output.find(text, run.matched);
        return at != std::string::npos;
      },
      seconds);
  if (found) run.matched = at + text.size();
  return found;
}

bool pty_wait_end(PtyRun& run, int seconds) {
  return pty_wait(run, [&] { return run.exited && run.output_ended; }, seconds);
}

termios pty_settings(const PtyRun& run) {
  termios t{};
  tcgetattr(run.master, &t);
  return t;
}

bool pty_wait_canonical(PtyRun& run, bool canonical, int seconds) {
  return pty_wait(
      run, [&] { return ((pty_settings(run).c_lflag & ICANON) != 0) == canonical; }, seconds);
}

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string describe_settings(const termios& t) {
  char text[160];
  std::snprintf(text, sizeof text, "iflag=%#o oflag=%#o cflag=%#o lflag=%#o VMIN=%d VTIME=%d",
                t.c_iflag, t.c_oflag, t.c_cflag, t.c_lflag, t.c_cc[VMIN], t.c_cc[VTIME]);
  std::string s = text;
  s += " cc=";
  for (unsigned char c : t.c_cc) {
    std::snprintf(text, sizeof text, "%02x", c);
    s += text;
  }
  return s;
}
