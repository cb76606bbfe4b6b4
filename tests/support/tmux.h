// A real terminal emulator for screen tests: a tmux server of the test's
// own (its own socket), one pane of a fixed size in a UTF-8 locale. Keys are
// typed with send-keys; the screen and the cursor are read back from tmux.
// Every wait polls for what it expects, each with a deadline.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct Tmux {
  Tmux() = default;
  ~Tmux();  // the server goes, with whatever still runs in it
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  std::string socket;
  std::string socket_path;  // removed with the server: tmux leaves it behind
  bool started = false;
};

// Whether tmux can be run here; the reason in *why when not.
bool tmux_available(std::string* why);

// Starts a server on the socket "terminal-<name>-<pid>" with one pane of
// 100x40 running argv (no shell between), LC_ALL=C.UTF-8 and the NAME=VALUE
// entries of env in its environment. False, with the reason, when it cannot.
bool tmux_start(Tmux& tmux, const std::string& name, const std::vector<std::string>& argv,
                std::string* why, const std::vector<std::string>& env = {});

// send-keys with key names (Enter, C-d, Up, F1, M-x ...), or text as it is.
void tmux_keys(const Tmux& tmux, const std::vector<std::string>& keys);
void tmux_text(const Tmux& tmux, const std::string& text);

// The pane's visible lines (trailing blanks cut), or with its history too.
std::vector<std::string> tmux_screen(const Tmux& tmux);
std::vector<std::string> tmux_history(const Tmux& tmux);
// The cursor's column and row, as tmux display -p '#{cursor_x} #{cursor_y}'.
std::pair<int, int> tmux_cursor(const Tmux& tmux);
// The pane's terminal device (its settings can be read from it).
std::string tmux_pane_tty(const Tmux& tmux);

// Polls until done() holds; false at the deadline.
bool tmux_wait(const std::function<bool()>& done, int seconds = 20);
// Waits until the last line that is not blank starts with text.
bool tmux_wait_last_line(const Tmux& tmux, const std::string& text, int seconds = 20);
// The last line that is not blank.
std::string last_line(const std::vector<std::string>& lines);
// The whole screen as text, for a failure's message.
std::string joined(const std::vector<std::string>& lines);
