// The platform's side of the console: the few primitives that the portable
// key decoder, line editor and output build on. One implementation per
// platform (terminal_posix.cpp, terminal_windows.cpp, ...); screens never
// include this, they speak only through console.h.
#pragma once

#include <cstddef>

// What terminal_read_byte returns when it has no byte.
constexpr int kInputEnded = -1;     // standard input is over
constexpr int kInputTimedOut = -2;  // nothing came within the time asked
constexpr int kInputResumed = -3;   // the program was stopped and continued since

// Sets the terminal up for the run (keys without Enter or echo for the whole
// run, restored on every way out); safe to call more than once.
void terminal_start();
// Puts the terminal back as it was found; safe to call more than once.
void terminal_stop();

// Whether standard input is a keyboard whose keys the program itself decodes
// and echoes, reply lines included; otherwise (a pipe or a file) its bytes
// are taken as they come.
bool terminal_input_is_keyboard();

// Whether standard output shows on a screen, so each print must reach it at
// once; elsewhere output may wait until the program waits for input.
bool terminal_output_is_screen();

// Whether text may be written as UTF-8: the locale's character set is
// UTF-8 (POSIX) or the console shows UTF-8 (Windows). Where it is not, text
// from a DOS file is written as its own bytes.
bool terminal_locale_utf8();

// How long to wait for the rest of an escape sequence, in milliseconds.
int terminal_escape_wait_ms();

// The width of the screen in columns (80 when it cannot be told).
int terminal_columns();

// The next byte of standard input, 0..255, waiting at most timeout_ms
// (below 0: as long as it takes), or one of the kInput values above.
int terminal_read_byte(int timeout_ms);

// Reply lines that the platform's own console reads and edits (DOS's), at
// most cap bytes; false where the platform has none, and lines are read
// from standard input's bytes (plain_lines.cpp).
bool terminal_console_line(char* buf, std::size_t cap, std::size_t& n);

// Whether standard input is a regular file, whose bytes can be given back.
bool terminal_input_is_file();
// One read of at most cap bytes from standard input: 0 or its error; got
// is 0 at the end of the input.
int terminal_read_block(char* buf, std::size_t cap, std::size_t& got);
// Moves a regular file's position back over the last n bytes read.
bool terminal_give_back(std::size_t n);

// Writes all bytes to standard output (fd 1) or standard error (fd 2);
// returns 0 or the error that stopped it.
int terminal_write(int fd, const char* data, std::size_t n);
