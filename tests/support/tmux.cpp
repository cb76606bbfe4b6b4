/*
 * Drives a private tmux server by running the tmux command once per operation and parsing what it
 * prints. tmux_start() picks the socket name and creates the session "main"; the later calls pass
 * through tmux_args(), which aims them at that socket, so they need a started Tmux. Waiting is
 * done by polling fresh captures. The destructor kills the server and removes its socket file.
 */
#include "tmux.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace {

// Runs a program and gives what it wrote on standard output; status in *status.
std::string run_tool(const std::vector<std::string>& argv, int* status = nullptr) {
  int out[2];
  // *status is left untouched here, which is why callers preset it to -1.
  if (pipe(out) != 0) return "";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> cargv;
    for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    // Set in the child only, so the test's own locale stays as it was.
    setenv("LC_ALL", "C.UTF-8", 1);  // tmux writes the screen as UTF-8 then
    execvp(cargv[0], cargv.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t got = read(out[0], buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buf, static_cast<std::size_t>(got));
  }
  close(out[0]);
  int wstatus = 0;
  // The wait comes after reading to end of file; the other way round, a child blocked on a full
  // pipe would never exit. EINTR just repeats the call.
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (status) *status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return text;
}

// The socket name keeps the server apart from a user's own, and /dev/null as configuration keeps
// personal settings from changing keys or screen.
std::vector<std::string> tmux_args(const Tmux& tmux, std::vector<std::string> args) {
  args.insert(args.begin(), {"tmux", "-L", tmux.socket, "-f", "/dev/null"});
  return args;
}

// A final newline adds no empty line, but blank lines inside stay: "a\n\nb\n" gives three lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

Tmux::~Tmux() {
  if (!started) return;
  run_tool(tmux_args(*this, {"kill-server"}));
  if (!socket_path.empty()) unlink(socket_path.c_str());
}

bool tmux_available(std::string* why) {
  int status = -1;
  run_tool({"tmux", "-V"}, &status);
  if (status != 0 && why) *why = "tmux is not installed (scripts/deps installs it)";
  return status == 0;
}

bool tmux_start(Tmux& tmux, const std::string& name, const std::vector<std::string>& argv,
                std::string* why, const std::vector<std::string>& env) {
  // The process id keeps test programs that run at the same time on separate servers.
  tmux.socket = "terminal-" + name + "-" + std::to_string(getpid());
  std::vector<std::string> args = {"new-session", "-d", "-x", "100", "-y", "40", "-s", "main",
                                   "-e", "LC_ALL=C.UTF-8"};
  for (const std::string& entry : env) args.insert(args.end(), {"-e", entry});
  // Ends tmux's own options, so that a dash in argv is left to the program.
  args.push_back("--");
  args.insert(args.end(), argv.begin(), argv.end());
  int status = -1;
  run_tool(tmux_args(tmux, args), &status);
  // Set even when new-session failed, so the destructor still tries to kill whatever server there
  // is.
  tmux.started = true;
  // Asked while the server runs, since the directory depends on the environment. An empty answer
  // makes the destructor skip the unlink.
  tmux.socket_path = run_tool(tmux_args(tmux, {"display", "-p", "#{socket_path}"}));
  while (!tmux.socket_path.empty() && tmux.socket_path.back() == '\n') tmux.socket_path.pop_back();
  if (status != 0 && why) *why = "tmux new-session failed";
  return status == 0;
}

void tmux_keys(const Tmux& tmux, const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", "main"};
  args.insert(args.end(), keys.begin(), keys.end());
  run_tool(tmux_args(tmux, args));
}

void tmux_text(const Tmux& tmux, const std::string& text) {
  // With -l the text is typed literally: "Enter" is five letters here, but the Enter key in
  // tmux_keys().
  run_tool(tmux_args(tmux, {"send-keys", "-t", "main", "-l", text}));
}

std::vector<std::string> tmux_screen(const Tmux& tmux) {
  return lines_of(run_tool(tmux_args(tmux, {"capture-pane", "-p", "-t", "main"})));
}

std::vector<std::string> tmux_history(const Tmux& tmux) {
  return lines_of(run_tool(tmux_args(tmux, {"capture-pane", "-p", "-S", "-", "-t", "main"})));
}

std::pair<int, int> tmux_cursor(const Tmux& tmux) {
  std::istringstream in(
      run_tool(tmux_args(tmux, {"display", "-p", "-t", "main", "#{cursor_x} #{cursor_y}"})));
  // Stays -1, -1 when tmux prints nothing, which no real cursor position equals.
  std::pair<int, int> at{-1, -1};
  in >> at.first >> at.second;
  return at;
}

std::string tmux_pane_tty(const Tmux& tmux) {
  std::string tty = run_tool(tmux_args(tmux, {"display", "-p", "-t", "main", "#{pane_tty}"}));
  while (!tty.empty() && tty.back() == '\n') tty.pop_back();
  return tty;
}

bool tmux_wait(const std::function<bool()>& done, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    // Tested before the deadline, so done() runs at least once, even with seconds at 0, and once
    // more after the last sleep.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string last_line(const std::vector<std::string>& lines) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (it->find_first_not_of(' ') != std::string::npos) return *it;
  return "";
}

bool tmux_wait_last_line(const Tmux& tmux, const std::string& text, int seconds) {
  // Each poll captures the screen anew. Matching only the start lets a prompt count even with
  // typed text behind it.
  return tmux_wait([&] { return last_line(tmux_screen(tmux)).starts_with(text); }, seconds);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}
