// POSIX terminal: the interactive program's whole run in non-canonical,
// no-echo mode, so keys need no Enter and the program echoes and edits
// reply lines itself; the commands leave the terminal's mode alone. Output
// processing and signals stay on. The settings found at start are put back
// on every way out: exit, every signal that ends the run (crashes included),
// and across Ctrl-Z.
#include "console/terminal.h"

#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr int kIn = 0;
constexpr int kDefaultEscapeWaitMs = 1000;  // as ncurses: enough for a slow link

InputKind input_kind = InputKind::kStream;
bool out_screen = false;
bool err_screen = false;

termios original_mode;
termios key_mode;
volatile sig_atomic_t raw = 0;      // whether key_mode is what the run wants now
volatile sig_atomic_t resumed = 0;  // continued since the last read

// A handler has no one to report a failure to, so results go unchecked.
void apply_current() { (void)tcsetattr(kIn, TCSANOW, raw ? &key_mode : &original_mode); }

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | flags;
  sigaction(sig, &action, nullptr);
}

bool ignored(int sig) {
  struct sigaction now {};
  return sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

// Restores the terminal, then dies of the signal by its default action: a
// raised signal is delivered once the handler returns, and a fault that is
// not raised happens again on return, now with the default action.
void on_fatal_signal(int sig) {
  (void)tcsetattr(kIn, TCSANOW, &original_mode);
  (void)signal(sig, SIG_DFL);
  (void)raise(sig);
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
  install(SIGTSTP, on_stop_signal, 0);
  apply_current();
  resumed = 1;
  errno = saved;
}

void on_continue(int) {
  int saved = errno;
  apply_current();
  resumed = 1;
  errno = saved;
}

void restore_at_exit() { terminal_stop(); }

// The crash signals' handler needs a stack of its own: a stack overflow
// leaves none.
void use_alternate_stack() {
  static char stack[64 * 1024];
  stack_t alt{};
  alt.ss_sp = stack;
  alt.ss_size = sizeof stack;
  (void)sigaltstack(&alt, nullptr);
}

void install_handlers() {
  // A signal ignored by whoever started the run (nohup, a shell) stays so.
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM,
                  SIGPROF, SIGXCPU, SIGXFSZ})
    if (!ignored(sig)) install(sig, on_fatal_signal, 0);
  use_alternate_stack();
  for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
    install(sig, on_fatal_signal, SA_ONSTACK);
  if (!ignored(SIGTSTP)) install(SIGTSTP, on_stop_signal, 0);
  install(SIGCONT, on_continue, 0);
}

bool take_resumed() {
  if (!resumed) return false;
  resumed = 0;
  return true;
}

}  // namespace

void terminal_start() {
  struct stat st;
  if (fstat(kIn, &st) == 0 && S_ISREG(st.st_mode)) input_kind = InputKind::kFile;
  out_screen = isatty(1) == 1;
  err_screen = isatty(2) == 1;
  if (isatty(kIn) != 1 || tcgetattr(kIn, &original_mode) != 0) return;
  input_kind = InputKind::kTerminal;
}

void terminal_take_keys() {
  if (input_kind != InputKind::kTerminal || raw) return;
  key_mode = original_mode;
  key_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  key_mode.c_cc[VMIN] = 1;
  key_mode.c_cc[VTIME] = 0;
  // Restores are in place before the terminal is changed.
  (void)std::atexit(restore_at_exit);  // main restores it as well
  install_handlers();
  raw = 1;
  apply_current();
}

void terminal_stop() {
  if (input_kind != InputKind::kTerminal || !raw) return;
  raw = 0;
  apply_current();
}

InputKind terminal_input_kind() { return input_kind; }

const char* terminal_end_key() { return "Ctrl-D"; }

bool terminal_output_is_screen() { return out_screen; }

void terminal_output_moved() { out_screen = isatty(1) == 1; }

bool terminal_error_is_screen() { return err_screen; }

// A terminal without UTF-8 may be one that acts on 8-bit C1 controls.
bool terminal_high_bytes_are_text() { return false; }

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

int terminal_escape_wait_ms() {
  static int ms = -1;
  if (ms < 0) {
    // ESCDELAY, in milliseconds, as ncurses reads it.
    const char* text = std::getenv("ESCDELAY");  // NOLINT(concurrency-mt-unsafe): one thread
    char* end = nullptr;
    long value = text && *text ? std::strtol(text, &end, 10) : -1;
    ms = value >= 0 && value <= 60000 && end && *end == '\0' ? static_cast<int>(value)
                                                             : kDefaultEscapeWaitMs;
  }
  return ms;
}

int terminal_columns() {
  winsize size{};
  if (ioctl(1, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (ioctl(kIn, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

// A terminal is waited on with poll, which a signal always interrupts: so a
// continue after Ctrl-Z is told to the caller, which redraws its line.
int terminal_read_key(int timeout_ms) {
  if (take_resumed()) return kInputResumed;
  pollfd p{kIn, POLLIN, 0};
  int r = poll(&p, 1, timeout_ms);
  if (r == 0) return kInputTimedOut;
  if (r < 0) return errno == EINTR ? kInputAgain : kInputEnded;
  unsigned char c;
  ssize_t n = read(kIn, &c, 1);
  if (n == 1) return c;
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return kInputAgain;
  return kInputEnded;  // hangup, or the terminal is gone
}

// Standard input is never a console of lines here.
std::size_t terminal_console_line(char*, std::size_t, bool& last) {
  last = false;
  return 0;
}

// A standard input that another program left non-blocking is waited on: its
// "nothing yet" is no end.
IoStep terminal_read(char* buf, std::size_t cap) {
  ssize_t n = read(kIn, buf, cap);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    pollfd p{kIn, POLLIN, 0};
    if (poll(&p, 1, -1) >= 0 || errno == EINTR) return {0, 0, true};  // read again
  }
  if (n < 0) return {0, errno, errno == EINTR};
  return {static_cast<std::size_t>(n), 0, false};
}

IoStep terminal_write(int fd, const char* data, std::size_t n) {
  ssize_t done = write(fd, data, n);
  if (done < 0) return {0, errno, errno == EINTR};
  return {static_cast<std::size_t>(done), 0, false};
}

bool terminal_give_back(std::size_t n) {
  return lseek(kIn, -static_cast<off_t>(n), SEEK_CUR) >= 0;
}
