// Windows console: every byte comes from the console itself through _getch,
// which needs no Enter, echoes nothing and restores the console's mode on its
// own, so reply lines are edited by the program as on a POSIX terminal. The
// console gives cursor and function keys as a prefix and a scan code, never
// as escape sequences: those are dropped here, and an Esc key is whole at
// once. Input that is not a console (a pipe or a file) is read as plain
// bytes, as on POSIX, so scripted runs behave the same. The standard streams are binary: every byte read or
// written is the program's own, with no CR added or taken away.
#include "console/terminal.h"

#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

namespace {

constexpr int kIn = 0;
constexpr int kCtrlC = 0x03;

bool started = false;
bool in_console = false;
bool in_regular = false;
bool out_console = false;
bool ended = false;  // no more keys or bytes: standard input is over

bool is_console(DWORD which) {
  HANDLE h = GetStdHandle(which);
  DWORD mode;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

// _getch runs with the console's input processing off, so Ctrl-C arrives as
// a key; end the run as the console's own handler does during a line read.
[[noreturn]] void interrupted() { ExitProcess(STATUS_CONTROL_C_EXIT); }

int read_byte() {
  if (ended) return kInputEnded;
  unsigned char c;
  if (_read(kIn, &c, 1) == 1) return c;
  ended = true;
  return kInputEnded;
}

int console_byte() {
  for (;;) {
    int c = _getch();
    if (c == EOF) {
      ended = true;
      return kInputEnded;
    }
    if (c == kCtrlC) interrupted();
    // A function or cursor key: 0 or 0xE0, its scan code already waiting.
    // Without one, 0xE0 is a character of the code page like any other.
    if ((c == 0 || c == 0xE0) && _kbhit()) {
      _getch();
      continue;
    }
    return c;
  }
}

// _getch has no timeout: wait for a key to be there first.
int console_byte_within(int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!_kbhit()) {
    if (std::chrono::steady_clock::now() >= deadline) return kInputTimedOut;
    Sleep(10);
  }
  return console_byte();
}

// Text mode would turn each "\n" written into CR LF. Done on the first
// write as well, since --help and --version print without a terminal_start.
void binary_streams() {
  static bool done = false;
  if (done) return;
  done = true;
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace

void terminal_start() {
  if (started) return;
  started = true;
  binary_streams();
  in_console = is_console(STD_INPUT_HANDLE);
  out_console = is_console(STD_OUTPUT_HANDLE);
  struct _stat64 st;
  in_regular = !in_console && _fstat64(kIn, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
}

// Nothing to put back: the console's mode is only changed inside _getch.
void terminal_stop() {}

bool terminal_input_is_keyboard() { return in_console; }

bool terminal_output_is_screen() { return out_console; }

bool terminal_locale_utf8() { return GetConsoleOutputCP() == CP_UTF8; }

// The console hands over whole keys: nothing to wait for after an Esc.
int terminal_escape_wait_ms() { return 0; }

int terminal_columns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) != 0) {
    int width = info.srWindow.Right - info.srWindow.Left + 1;
    if (width > 0) return width;
  }
  return 80;
}

int terminal_read_byte(int timeout_ms) {
  if (in_console) {
    if (ended) return kInputEnded;
    return timeout_ms < 0 ? console_byte() : console_byte_within(timeout_ms);
  }
  return read_byte();
}

bool terminal_console_line(char*, std::size_t, std::size_t&) { return false; }

bool terminal_input_is_file() { return in_regular; }

int terminal_read_block(char* buf, std::size_t cap, std::size_t& got) {
  got = 0;
  int n = _read(kIn, buf, cap > INT_MAX ? INT_MAX : static_cast<unsigned>(cap));
  if (n < 0) return errno;
  got = static_cast<std::size_t>(n);
  return 0;
}

bool terminal_give_back(std::size_t n) {
  return _lseeki64(kIn, -static_cast<__int64>(n), SEEK_CUR) >= 0;
}

int terminal_write(int fd, const char* data, std::size_t n) {
  binary_streams();
  if (fd == 1 && out_console) {
    // Straight to the console, byte by byte, as the screens were made for.
    for (std::size_t i = 0; i < n; ++i)
      if (_putch(static_cast<unsigned char>(data[i])) == EOF) return EIO;
    return 0;
  }
  while (n > 0) {
    unsigned chunk = n > INT_MAX ? INT_MAX : static_cast<unsigned>(n);
    int done = _write(fd, data, chunk);
    if (done < 0) return errno;
    if (done == 0) return EIO;
    data += done;
    n -= static_cast<std::size_t>(done);
  }
  return 0;
}
