// The platform's side of the console: raw key reads, whole-line reads and
// plain writes. One implementation per platform (terminal_posix.cpp, ...);
// everything above it speaks only through console.h.
#pragma once

#include <cstddef>

// Returned by terminal_read_key once standard input has ended.
constexpr int kEndOfInput = -1;

// Sets the terminal up for the run (raw keys, restore on every exit).
void terminal_start();
// Puts the terminal back as it was found; safe to call more than once.
void terminal_stop();

// The next key, 0..255, or kEndOfInput. Escape sequences of cursor and
// function keys are swallowed whole and never returned.
int terminal_read_key();

// Reads at most one line (through its newline) into buf; never reads past
// it. Returns the byte count, 0 once input has ended.
std::size_t terminal_read_line(char* buf, std::size_t cap);

// Whether standard output shows on a screen, so each print must reach it at
// once; elsewhere output may wait until the program waits for input.
bool terminal_output_is_screen();

// Whether text may be written as UTF-8: the locale's character set is
// UTF-8 (POSIX) or the console shows UTF-8 (Windows). Where it is not, text
// from a DOS file is written as its own bytes.
bool terminal_locale_utf8();

// Writes all bytes to standard output (fd 1) or standard error (fd 2);
// returns 0 or the error that stopped it.
int terminal_write(int fd, const char* data, std::size_t n);
