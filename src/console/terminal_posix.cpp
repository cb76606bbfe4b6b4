// POSIX terminal: the whole run in non-canonical, no-echo mode so keys need
// no Enter, canonical with echo only while a reply line is typed. Output
// processing and signals stay on. The settings found at start are put back
// on every way out: exit, fatal signals, and across Ctrl-Z.
#include "console/terminal.h"

#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

constexpr int kIn = 0;
constexpr int kEscTimeoutMs = 50;

enum Mode : int { kOriginal, kKeys, kLine };

bool started = false;
bool in_tty = false;
bool in_regular = false;
bool out_screen = false;
bool ended = false;
// Bytes taken from the terminal before their turn: the one after an ESC that
// proved to be a key of its own, and keys typed ahead of a reply line.
unsigned char ahead[4096];
std::size_t ahead_pos = 0;
std::size_t ahead_len = 0;

termios original_mode;
termios key_mode;
termios line_mode;
volatile sig_atomic_t current = kOriginal;

void apply(int mode) {
  const termios* t = mode == kKeys ? &key_mode : mode == kLine ? &line_mode : &original_mode;
  tcsetattr(kIn, TCSANOW, t);  // TCSANOW: typed-ahead keys must survive
}

void set_mode(Mode mode) {
  if (!in_tty || current == mode) return;
  current = mode;
  apply(mode);
}

void install(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, nullptr);
}

// A handler has no one to report a failure to, so results go unchecked.
void on_fatal_signal(int sig) {
  if (in_tty) (void)tcsetattr(kIn, TCSANOW, &original_mode);
  (void)signal(sig, SIG_DFL);
  (void)raise(sig);  // delivered, with the default action, once the handler returns
}

void on_stop_signal(int) {
  int saved = errno;
  (void)tcsetattr(kIn, TCSANOW, &original_mode);
  (void)signal(SIGTSTP, SIG_DFL);
  (void)raise(SIGTSTP);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);  // stops here until SIGCONT
  install(SIGTSTP, on_stop_signal);
  apply(current);
  errno = saved;
}

void on_continue(int) {
  int saved = errno;
  apply(current);
  errno = saved;
}

void restore_at_exit() { terminal_stop(); }

// One byte from standard input, or -1 at its end (or on a read error).
int read_byte() {
  if (ahead_pos < ahead_len) return ahead[ahead_pos++];
  if (ended) return -1;
  unsigned char c;
  for (;;) {
    ssize_t n = read(kIn, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    ended = true;
    return -1;
  }
}

// Gives back the byte read_byte just returned.
void unread(unsigned char c) {
  if (ahead_pos < ahead_len) {
    ahead[--ahead_pos] = c;  // it came from here
  } else {
    ahead[0] = c;
    ahead_pos = 0;
    ahead_len = 1;
  }
}

bool byte_within(int ms) {
  if (ahead_pos < ahead_len) return true;
  pollfd p{kIn, POLLIN, 0};
  for (;;) {
    int r = poll(&p, 1, ms);
    if (r < 0 && errno == EINTR) continue;
    return r > 0;
  }
}

// After ESC: swallow the rest of a cursor or function key sequence.
// Returns false when the ESC stood alone.
bool swallow_sequence() {
  if (!byte_within(kEscTimeoutMs)) return false;
  int c = read_byte();
  if (c < 0) return true;
  if (c == 0x1B) {  // ESC ESC: the first was a key of its own
    unread(static_cast<unsigned char>(c));
    return false;
  }
  if (c == 'O') {  // SS3: one final byte
    if (byte_within(kEscTimeoutMs)) read_byte();
    return true;
  }
  if (c != '[') return true;  // Alt+key: no meaning either
  // CSI: parameter and intermediate bytes up to a final byte 0x40..0x7E.
  for (int i = 0; i < 32 && byte_within(kEscTimeoutMs); ++i) {
    c = read_byte();
    if (c < 0 || (c >= 0x40 && c <= 0x7E)) break;
  }
  return true;
}

// Keys typed while no line was awaited arrived without echo, and at the
// switch to canonical mode the kernel would hand them all over as one line,
// newlines and all, so that keys meant for later reads were lost. Take them
// here instead, in key mode, without waiting.
void take_typed_ahead() {
  if (ahead_pos > 0) {
    std::memmove(ahead, ahead + ahead_pos, ahead_len - ahead_pos);
    ahead_len -= ahead_pos;
    ahead_pos = 0;
  }
  while (!ended && ahead_len < sizeof ahead) {
    pollfd p{kIn, POLLIN, 0};
    int r = poll(&p, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return;
    ssize_t got = read(kIn, ahead + ahead_len, sizeof ahead - ahead_len);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) ended = true;
    else ahead_len += static_cast<std::size_t>(got);
  }
}

// Shows typed-ahead reply text as the terminal's echo would have, on the
// terminal itself, control bytes in caret form.
void echo(const char* text, std::size_t n) {
  std::string shown;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) {
      shown += '^';
      shown += static_cast<char>(c ^ 0x40);
    } else {
      shown += static_cast<char>(c);
    }
  }
  ssize_t ignored = write(kIn, shown.data(), shown.size());
  (void)ignored;
}

// A line from the terminal: first what was typed ahead, then, if that holds
// no whole line, the rest typed in canonical mode with the terminal's echo.
std::size_t read_terminal_line(char* buf, std::size_t cap) {
  take_typed_ahead();
  std::size_t n = 0;
  while (n < cap && ahead_pos < ahead_len) {
    buf[n] = static_cast<char>(ahead[ahead_pos++]);
    if (buf[n++] == '\n') break;
  }
  if ((n > 0 && buf[n - 1] == '\n') || n == cap || ended) {
    echo(buf, n);
    return n;
  }
  // Echoed once canonical mode is on: what the user types on seeing it is
  // then the terminal's to echo and edit.
  set_mode(kLine);
  echo(buf, n);
  ssize_t got;
  do got = read(kIn, buf + n, cap - n);
  while (got < 0 && errno == EINTR);
  set_mode(kKeys);
  if (got <= 0) {
    ended = true;
    return n;
  }
  std::size_t end = n + static_cast<std::size_t>(got);
  // Keys that slipped in just before the switch come as one chunk with the
  // line: keep what follows its newline for the next reads.
  if (void* nl = std::memchr(buf + n, '\n', end - n)) {
    std::size_t keep = static_cast<std::size_t>(static_cast<char*>(nl) - buf) + 1;
    ahead_len = std::min(end - keep, sizeof ahead);
    ahead_pos = 0;
    std::memcpy(ahead, buf + keep, ahead_len);
    end = keep;
  }
  return end;
}

}  // namespace

void terminal_start() {
  if (started) return;
  started = true;
  struct stat st;
  in_regular = fstat(kIn, &st) == 0 && S_ISREG(st.st_mode);
  out_screen = isatty(1) == 1;
  if (isatty(kIn) != 1 || tcgetattr(kIn, &original_mode) != 0) return;
  in_tty = true;
  key_mode = original_mode;
  key_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  key_mode.c_cc[VMIN] = 1;
  key_mode.c_cc[VTIME] = 0;
  line_mode = original_mode;
  line_mode.c_lflag |= ICANON | ECHO;
  (void)std::atexit(restore_at_exit);  // main restores it as well
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) install(sig, on_fatal_signal);
  install(SIGTSTP, on_stop_signal);
  install(SIGCONT, on_continue);
  set_mode(kKeys);
}

void terminal_stop() { set_mode(kOriginal); }

bool terminal_output_is_screen() { return out_screen; }

bool terminal_locale_utf8() {
  static int utf8 = -1;
  if (utf8 < 0) {
    // Only the character set is wanted: the program's own texts and error
    // messages stay in the C locale.
    const char* was = setlocale(LC_CTYPE, "");
    const char* set = was ? nl_langinfo(CODESET) : "";
    utf8 = std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0;
    (void)setlocale(LC_CTYPE, "C");
  }
  return utf8 == 1;
}

int terminal_read_key() {
  for (;;) {
    int c = read_byte();
    if (c < 0) return kEndOfInput;
    if (c != 0x1B || !in_tty) return c;
    if (!swallow_sequence()) return c;
  }
}

std::size_t terminal_read_line(char* buf, std::size_t cap) {
  if (cap == 0) return 0;
  if (in_tty) return read_terminal_line(buf, cap);
  if (ended) return 0;
  if (in_regular) {
    // Read a block, then give back what lies beyond the line.
    ssize_t got;
    do got = read(kIn, buf, cap);
    while (got < 0 && errno == EINTR);
    if (got <= 0) {
      ended = true;
      return 0;
    }
    std::size_t end = static_cast<std::size_t>(got);
    if (void* nl = std::memchr(buf, '\n', end)) {
      std::size_t keep = static_cast<std::size_t>(static_cast<char*>(nl) - buf) + 1;
      if (keep < end && lseek(kIn, -static_cast<off_t>(end - keep), SEEK_CUR) >= 0) end = keep;
    }
    return end;
  }
  std::size_t n = 0;
  // A pipe cannot give bytes back: take them one at a time.
  while (n < cap) {
    int c = read_byte();
    if (c < 0) break;
    buf[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  return n;
}

int terminal_write(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    ssize_t done = write(fd, data, n);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return errno;
    if (done == 0) return EIO;
    data += done;
    n -= static_cast<std::size_t>(done);
  }
  return 0;
}
