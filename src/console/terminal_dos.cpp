// DOS console: keys come through function 08h (no echo; Ctrl-C and
// Ctrl-Break end the run through DOS's own handler, with nothing written),
// a reply line through function 0Ah, DOS's own line editing and echo. Each
// key is one byte, an extended key dropped whole here, so the key decoder
// takes the console's bytes as they come and never waits inside a key. Input
// redirected from a file or a device other than the console is read as
// plain bytes, as a pipe is elsewhere. Every line written ends in CR LF, on
// the screen and in a redirected file alike (kNewlineIsCrLf).
#include "console/terminal.h"

#include <cerrno>
#include <cstring>

#include "dos/dos.h"

namespace {

constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint8_t kInterrupted = 1;
constexpr std::uint8_t kCtrlZ = 0x1A;

InputKind input_kind = InputKind::kStream;
bool out_screen = false;
bool err_screen = false;

std::uint16_t info_of(std::uint16_t handle) {
  std::uint16_t info = 0;
  return dos::device_info(handle, info) == 0 ? info : 0;
}

// DOS breaks off the run itself on Ctrl-C during a key or line read; where
// it hands Ctrl-C over instead (DOSBox does), the run ends here the same
// way: at once, nothing written, not with success.
[[noreturn]] void interrupted() { dos::exit(kInterrupted); }

}  // namespace

void terminal_start() {
  std::uint16_t in = info_of(dos::kStdin), out = info_of(dos::kStdout), err = info_of(dos::kStderr);
  if ((in & (dos::kIsDevice | dos::kConsoleIn)) == (dos::kIsDevice | dos::kConsoleIn))
    input_kind = InputKind::kConsole;
  else if ((in & dos::kIsDevice) == 0)
    input_kind = InputKind::kFile;
  constexpr std::uint16_t kScreen = dos::kIsDevice | dos::kConsoleOut;
  out_screen = (out & kScreen) == kScreen;
  err_screen = (err & kScreen) == kScreen;
}

// DOS's console needs no putting back: its modes are never changed.
void terminal_take_keys() {}
void terminal_stop() {}

const char* terminal_end_key() { return "Ctrl-Z Enter"; }

// DOS's console edits reply lines itself (0Ah) and gives whole keys: the
// portable decoder and line editor are for terminals that do neither.
InputKind terminal_input_kind() { return input_kind; }

bool terminal_output_is_screen() { return out_screen; }

void terminal_output_moved() {
  constexpr std::uint16_t kScreen = dos::kIsDevice | dos::kConsoleOut;
  out_screen = (info_of(dos::kStdout) & kScreen) == kScreen;
}

bool terminal_error_is_screen() { return err_screen; }

// The screen draws every byte as a character of the code page.
bool terminal_high_bytes_are_text() { return true; }

// The DOS screen shows code page 437 itself.
bool terminal_locale_utf8() { return false; }

// No key of DOS's console is a sequence of bytes: nothing to wait for.
int terminal_escape_wait_ms() { return 0; }

int terminal_columns() { return 80; }

// A key through 08h. Only a key already waiting comes within a timeout;
// the decoder never asks for one here, since the console is no terminal of
// sequences. A function or cursor key, 00 or E0 and then its scan code, is
// dropped whole: 00 always has one; E0 without one waiting is a character
// of the code page.
int terminal_read_key(int timeout_ms) {
  if (timeout_ms >= 0 && !dos::key_waiting()) return kInputTimedOut;
  std::uint8_t c = dos::key_no_echo();
  if (c == kCtrlC) interrupted();
  if (c == 0 || (c == 0xE0 && dos::key_waiting())) {
    (void)dos::key_no_echo();
    return kInputAgain;
  }
  return c;
}

// DOS's buffered input hands over one line, CR last, and echoes it; the
// line feed after it is ours to show.
std::size_t terminal_console_line(char* buf, std::size_t cap, bool& last) {
  last = false;
  if (cap < 2) return 0;
  std::uint8_t room[2 + 256];
  room[0] = static_cast<std::uint8_t>(cap - 1 < 255 ? cap - 1 : 255);  // with its CR
  room[1] = 0;
  dos::read_edited_line(room);
  std::uint16_t put;
  (void)dos::write(dos::kStdout, "\n", 1, put);
  std::size_t n = room[1];
  // DOSBox's line editing keeps Ctrl-C in the line: the run ends at Enter.
  if (std::memchr(room + 2, kCtrlC, n)) interrupted();
  // Ctrl-Z in a line ends standard input; what stands before it counts,
  // and the keys go on.
  if (const void* z = std::memchr(room + 2, kCtrlZ, n)) {
    n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(z) - (room + 2));
    last = true;
  }
  std::memcpy(buf, room + 2, n);
  if (!last) buf[n++] = '\n';
  return n;
}

IoStep terminal_read(char* buf, std::size_t cap) {
  std::uint16_t n = 0;
  if (int error =
          dos::read(dos::kStdin, buf, cap > 0x8000 ? 0x8000 : static_cast<std::uint16_t>(cap), n))
    return {0, error, false};
  return {n, 0, false};
}

// Each "\n" has already been made CR LF (kNewlineIsCrLf).
IoStep terminal_write(int fd, const char* data, std::size_t n) {
  std::uint16_t handle = fd == 2 ? dos::kStderr : dos::kStdout, put = 0;
  if (int error = dos::write(handle, data, n > 0x8000 ? 0x8000 : static_cast<std::uint16_t>(n), put))
    return {0, error, false};
  return {put, 0, false};
}

bool terminal_give_back(std::size_t n) {
  std::uint32_t at;
  return dos::seek(dos::kStdin, -static_cast<std::int32_t>(n), dos::Seek::kCurrent, at) == 0;
}
