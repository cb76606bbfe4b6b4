// Windows console: every byte comes from the console itself through _getch,
// which needs no Enter, echoes nothing and restores the console's mode on its
// own, so reply lines are edited by the program as on a POSIX terminal. The
// console gives cursor and function keys as a prefix and a scan code, never
// as escape sequences: those are dropped here, and an Esc key is whole at
// once. Input that is not a console (a pipe or a file) is read as plain
// bytes, as on POSIX, so scripted runs behave the same. The standard streams
// are binary: every byte read or written is the program's own, with no CR
// added or taken away.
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

InputKind input_kind = InputKind::kStream;
bool out_console = false;
bool err_console = false;

bool is_console(DWORD which) {
  HANDLE h = GetStdHandle(which);
  DWORD mode;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

// _getch runs with the console's input processing off, so Ctrl-C arrives as
// a key; end the run as the console's own handler does during a line read.
[[noreturn]] void interrupted() { ExitProcess(STATUS_CONTROL_C_EXIT); }

// _getch has no timeout: whether a key comes within timeout_ms.
bool key_within(int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!_kbhit()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Sleep(10);
  }
  return true;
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
  binary_streams();
  out_console = is_console(STD_OUTPUT_HANDLE);
  err_console = is_console(STD_ERROR_HANDLE);
  struct _stat64 st;
  if (is_console(STD_INPUT_HANDLE))
    input_kind = InputKind::kTerminal;
  else if (_fstat64(kIn, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG)
    input_kind = InputKind::kFile;
}

// Nothing to put back: the console's mode is only changed inside _getch.
void terminal_take_keys() {}
void terminal_stop() {}

const char* terminal_end_key() { return "Ctrl-Z Enter"; }

InputKind terminal_input_kind() { return input_kind; }

bool terminal_output_is_screen() { return out_console; }

void terminal_output_moved() { out_console = is_console(STD_OUTPUT_HANDLE); }

bool terminal_error_is_screen() { return err_console; }

// The console turns each byte into a character of its code page before it
// looks for sequences: none of 80-FF becomes a C1 control.
bool terminal_high_bytes_are_text() { return true; }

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

int terminal_read_key(int timeout_ms) {
  if (timeout_ms >= 0 && !key_within(timeout_ms)) return kInputTimedOut;
  int c = _getch();
  if (c == EOF) return kInputEnded;
  if (c == kCtrlC) interrupted();
  // A function or cursor key: 0 or 0xE0, its scan code already waiting,
  // dropped whole. Without one, 0xE0 is a character of the code page like
  // any other.
  if ((c == 0 || c == 0xE0) && _kbhit()) {
    _getch();
    return kInputAgain;
  }
  return c;
}

// Standard input is never a console of lines here: the program edits them.
std::size_t terminal_console_line(char*, std::size_t, bool& last) {
  last = false;
  return 0;
}

IoStep terminal_read(char* buf, std::size_t cap) {
  int n = _read(kIn, buf, cap > INT_MAX ? INT_MAX : static_cast<unsigned>(cap));
  if (n < 0) return {0, errno, false};
  return {static_cast<std::size_t>(n), 0, false};
}

IoStep terminal_write(int fd, const char* data, std::size_t n) {
  binary_streams();
  // Straight to the console, a screen in one call, each byte a character
  // of the console's code page.
  if (fd == 1 && out_console) {
    DWORD done = 0;
    DWORD most = n > 0x8000 ? 0x8000 : static_cast<DWORD>(n);
    if (!WriteConsoleA(GetStdHandle(STD_OUTPUT_HANDLE), data, most, &done, nullptr))
      return {0, EIO, false};
    return {done, 0, false};
  }
  int done = _write(fd, data, n > INT_MAX ? INT_MAX : static_cast<unsigned>(n));
  if (done < 0) return {0, errno, false};
  return {static_cast<std::size_t>(done), 0, false};
}

bool terminal_give_back(std::size_t n) {
  return _lseeki64(kIn, -static_cast<__int64>(n), SEEK_CUR) >= 0;
}
