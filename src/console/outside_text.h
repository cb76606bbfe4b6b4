// Text from outside the program (a path typed by the user), and the DOS
// text of the driver file: on a screen, bytes that would control it are
// shown as visible marks instead, and with a UTF-8 locale the DOS text's
// bytes 80-FF as the code page 437 characters they are. Elsewhere as is
// (the DOS text's control bytes in caret form).
#pragma once

#include <cstddef>

void put_outside_text(const char* text);
void put_dos_text(const unsigned char* bytes, std::size_t n);
