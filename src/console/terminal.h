// The platform's side of the console: the system's calls, each made once
// per call here (terminal_posix.cpp, terminal_windows.cpp, ...). What is the
// same everywhere (the loops over short reads and writes, the retries after
// a signal, the end of input once seen, what a write that moves nothing
// means) is the portable code's, above. Screens never include this, they
// speak only through console.h.
#pragma once

#include <cstddef>
#include <cstdint>

// What terminal_read_key returns when it has no byte.
constexpr int kInputEnded = -1;     // standard input is over
constexpr int kInputTimedOut = -2;  // nothing came within the time asked
constexpr int kInputResumed = -3;   // the program was stopped and continued since
constexpr int kInputAgain = -4;     // nothing came of this call (a signal, a dropped key): ask again

// Where standard input's bytes come from.
enum class InputKind : std::uint8_t {
  kStream,    // a pipe or a device: bytes as they come, one at a time
  kFile,      // a regular file: lines a block at a time, what lies beyond given back
  kTerminal,  // a keyboard whose keys the program itself decodes, echoes and edits
  kConsole,   // a console that gives whole keys and edits reply lines itself (DOS's)
};

// Judges the standard streams for the run; called once. The terminal's
// mode stays as it was found.
void terminal_start();
// Sets a keyboard up for the program's own keys (without Enter or echo for
// the rest of the run, restored on every way out): only the interactive
// program reads keys, so only it changes the terminal's mode.
void terminal_take_keys();
// Puts the terminal back as it was found; safe to call more than once.
void terminal_stop();

// The key that ends a keyboard's input read as lines in the terminal's own
// mode (a table from --apply -), as the user is told it: "Ctrl-D".
const char* terminal_end_key();

// Standard input's kind (kStream before terminal_start).
InputKind terminal_input_kind();

// Whether standard output shows on a screen, so each print must reach it at
// once; elsewhere output may wait until the program waits for input.
bool terminal_output_is_screen();

// Judges standard output again, after it was pointed elsewhere.
void terminal_output_moved();

// Whether standard error shows on a screen: judged apart, since it may
// while standard output goes to a file or the printer.
bool terminal_error_is_screen();

// Whether a screen without UTF-8 shows every byte 80-FF as a character of
// its code page and acts on none of them (DOS's screen, a Windows console):
// text is written there byte for byte. Elsewhere such a screen may take
// 80-9F as C1 controls.
bool terminal_high_bytes_are_text();

// Whether text may be written as UTF-8: the locale's character set is
// UTF-8 (POSIX) or the console shows UTF-8 (Windows). Where it is not, text
// from a DOS file is written as its own bytes.
bool terminal_locale_utf8();

// How long to wait for the rest of an escape sequence, in milliseconds.
int terminal_escape_wait_ms();

// The width of the screen in columns (80 when it cannot be told).
int terminal_columns();

// One byte of a kTerminal or kConsole input, 0..255, waiting at most
// timeout_ms (below 0: as long as it takes), or one of the kInput values.
int terminal_read_key(int timeout_ms);

// One reply line of a kConsole input, read and edited by the console (at
// most cap bytes, its "\n" included); last is set when the user ended the
// input's lines with it (the keys go on).
std::size_t terminal_console_line(char* buf, std::size_t cap, bool& last);

// What one read or write did: the bytes it moved, or the system's error
// number; interrupted when a signal came before anything moved.
struct IoStep {
  std::size_t moved;
  int error;
  bool interrupted;
};

// One read of at most cap bytes (cap > 0) from standard input: moved is 0
// at its end.
IoStep terminal_read(char* buf, std::size_t cap);
// One write of at most n bytes (n > 0) to standard output (fd 1) or standard
// error (fd 2).
IoStep terminal_write(int fd, const char* data, std::size_t n);
// Moves a kFile input's position back over the last n bytes read.
bool terminal_give_back(std::size_t n);
