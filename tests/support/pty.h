// Runs the built kaltomod on a pseudo-terminal the way a shell runs a job:
// a session leader holds the terminal as its controlling one and kaltomod
// runs in a process group of its own in the foreground, so the terminal's
// ^C, ^Z and ^\ reach it and job control (stop, continue) really works.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <vector>

struct PtyRun {
  PtyRun() = default;
  ~PtyRun();  // kills kaltomod if it still runs
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  int master = -1;
  int events = -1;   // wait statuses of kaltomod, sent by the session leader
  pid_t leader = -1;
  pid_t pid = -1;    // kaltomod
  termios initial{};  // the settings kaltomod found at its start
  std::string output;       // everything it wrote so far, as the terminal sent it
  std::size_t matched = 0;  // pty_expect looks for its text from here on
  bool output_ended = false;
  bool exited = false;      // it ended: status or signal below
  bool stopped = false;     // stopped now (by ^Z)
  int continued = 0;        // how often it was continued
  int status = -1;          // exit status, -1 when a signal ended it
  int signal = 0;
};

// A terminal's usual settings with VMIN and VTIME set to values the program
// never uses itself, so a settings check notices when they are not restored.
termios pty_default_settings();

// Starts kaltomod with args in cwd on a new terminal that has `settings`,
// with the environment's NAME=VALUE entries in env added, under wrapper
// (a program and its arguments, as RunOptions::wrapper) if given. Returns
// false (with the reason in *why) when that cannot be done here.
bool pty_start(PtyRun& run, const std::vector<std::string>& args, const std::string& cwd,
               const termios& settings, std::string* why,
               const std::vector<std::string>& env = {},
               const std::vector<std::string>& wrapper = {});

// Sends bytes as if typed.
void pty_send(PtyRun& run, const std::string& bytes);

// Reads output and events until done() holds; false when the deadline
// passes first, or kaltomod ended with done() still false.
bool pty_wait(PtyRun& run, const std::function<bool()>& done, int seconds = 20);

// Waits until text appears after what the last pty_expect matched, then
// moves past it.
bool pty_expect(PtyRun& run, const std::string& text, int seconds = 20);

// Waits until kaltomod has ended and all it wrote has been read.
bool pty_wait_end(PtyRun& run, int seconds = 20);

// The terminal's settings now.
termios pty_settings(const PtyRun& run);


// Waits until the terminal is in canonical mode (or not).
bool pty_wait_canonical(PtyRun& run, bool canonical, int seconds = 20);

// Whether two settings agree in everything a program may change: the
// input, output, control and local flags and every control character.
bool same_settings(const termios& a, const termios& b);
std::string describe_settings(const termios& t);
