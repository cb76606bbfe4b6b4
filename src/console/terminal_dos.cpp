// DOS console: keys come through function 08h (no echo; Ctrl-C and
// Ctrl-Break end the run through DOS's own handler, with nothing written),
// a reply line through function 0Ah, DOS's own line editing and echo. Each
// key is one byte, an extended key dropped whole here, so the key decoder
// takes the console's bytes as they come and never waits inside a key. Input
// redirected from a file or a device other than the console is read as
// plain bytes, as a pipe is elsewhere. Every line written ends in CR LF, on
// the screen and in a redirected file alike.
#include "console/terminal.h"

#include <cerrno>
#include <cstring>

#include "dos/dos.h"

namespace {

constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint8_t kInterrupted = 1;
constexpr std::uint8_t kCtrlZ = 0x1A;

bool started = false;
bool in_console = false;
bool in_file = false;
bool out_screen = false;
bool ended = false;        // no more keys or bytes: standard input is over
bool lines_ended = false;  // on the console, a Ctrl-Z ended the reply lines only

std::uint16_t info_of(std::uint16_t handle) {
  std::uint16_t info = 0;
  return dos::device_info(handle, info) == 0 ? info : 0;
}

int read_byte() {
  if (ended) return kInputEnded;
  std::uint8_t c;
  std::uint16_t got;
  if (dos::read(dos::kStdin, &c, 1, got) == 0 && got == 1) return c;
  ended = true;
  return kInputEnded;
}

// DOS breaks off the run itself on Ctrl-C during a key or line read; where
// it hands Ctrl-C over instead (DOSBox does), the run ends here the same
// way: at once, nothing written, not with success.
[[noreturn]] void interrupted() { dos::exit(kInterrupted); }

// One key, or -1 for a function or cursor key: 00 or E0, then its scan
// code. 00 always has one; E0 without one waiting is a character of the
// code page.
int console_key() {
  std::uint8_t c = dos::key_no_echo();
  if (c == kCtrlC) interrupted();
  if (c == 0 || (c == 0xE0 && dos::key_waiting())) {
    (void)dos::key_no_echo();
    return -1;
  }
  return c;
}

// A write that moved nothing without an error: the disk is full.
constexpr int kDiskFull = 0x27;

int write_raw(std::uint16_t handle, const char* data, std::size_t n) {
  while (n > 0) {
    std::uint16_t ask = n > 0x8000 ? 0x8000 : static_cast<std::uint16_t>(n), put;
    if (int error = dos::write(handle, data, ask, put)) return error;
    if (put == 0) return kDiskFull;
    data += put;
    n -= put;
  }
  return 0;
}

// DOS's buffered input hands over one line, CR last, and echoes it; the
// line feed after it is ours to show.
std::size_t console_line(char* buf, std::size_t cap) {
  std::uint8_t room[2 + 256];
  room[0] = static_cast<std::uint8_t>(cap - 1 < 255 ? cap - 1 : 255);  // with its CR
  room[1] = 0;
  dos::read_edited_line(room);
  (void)write_raw(dos::kStdout, "\n", 1);
  std::size_t n = room[1];
  if (std::memchr(room + 2, kCtrlC, n)) interrupted();
  // Ctrl-Z in a line ends standard input; what stands before it counts,
  // and the keys go on.
  if (const void* z = std::memchr(room + 2, kCtrlZ, n)) {
    n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(z) - (room + 2));
    lines_ended = true;
  }
  std::memcpy(buf, room + 2, n);
  if (!lines_ended) buf[n++] = '\n';
  return n;
}

}  // namespace

void terminal_start() {
  if (started) return;
  started = true;
  std::uint16_t in = info_of(dos::kStdin), out = info_of(dos::kStdout);
  in_console = (in & (dos::kIsDevice | dos::kConsoleIn)) == (dos::kIsDevice | dos::kConsoleIn);
  in_file = (in & dos::kIsDevice) == 0;
  out_screen = (out & (dos::kIsDevice | dos::kConsoleOut)) == (dos::kIsDevice | dos::kConsoleOut);
}

// DOS's console needs no putting back: its modes are never changed.
void terminal_stop() {}

// DOS's console edits reply lines itself (0Ah) and gives whole keys: the
// portable decoder and line editor are for terminals that do neither.
bool terminal_input_is_keyboard() { return false; }

bool terminal_output_is_screen() { return out_screen; }

// The DOS screen shows code page 437 itself.
bool terminal_locale_utf8() { return false; }

// No key of DOS's console is a sequence of bytes: nothing to wait for.
int terminal_escape_wait_ms() { return 0; }

int terminal_columns() { return 80; }

// Only a key already waiting comes within a timeout; the decoder never asks
// for one here, since the console is no terminal of sequences.
int terminal_read_byte(int timeout_ms) {
  if (!in_console) return read_byte();
  for (;;) {
    if (timeout_ms >= 0 && !dos::key_waiting()) return kInputTimedOut;
    if (int c = console_key(); c >= 0) return c;
  }
}

bool terminal_console_line(char* buf, std::size_t cap, std::size_t& n) {
  n = 0;
  if (!in_console) return false;
  if (cap >= 2 && !ended && !lines_ended) n = console_line(buf, cap);
  return true;
}

bool terminal_input_is_file() { return in_file; }

int terminal_read_block(char* buf, std::size_t cap, std::size_t& got) {
  std::uint16_t n = 0;
  got = 0;
  if (int error =
          dos::read(dos::kStdin, buf, cap > 0x8000 ? 0x8000 : static_cast<std::uint16_t>(cap), n))
    return error;
  got = n;
  return 0;
}

bool terminal_give_back(std::size_t n) {
  std::uint32_t at;
  return dos::seek(dos::kStdin, -static_cast<std::int32_t>(n), dos::Seek::kCurrent, at) == 0;
}

int terminal_write(int fd, const char* data, std::size_t n) {
  std::uint16_t handle = fd == 2 ? dos::kStderr : dos::kStdout;
  // Each "\n" goes out as CR LF; a screen in a few calls, not one a line.
  char out[512];
  std::size_t used = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (used + 2 > sizeof out) {
      if (int error = write_raw(handle, out, used)) return error;
      used = 0;
    }
    if (data[i] == '\n') out[used++] = '\r';
    out[used++] = data[i];
  }
  return write_raw(handle, out, used);
}
