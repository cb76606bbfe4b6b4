// KALTO III's font table: what each host code 20 to 9F stands for.
#pragma once

#include <cstdint>

// The name the font table gives host_code ("A", "at sign", "a-umlaut",
// "not used"); "" for 7F and for codes outside the table.
const char* font_name(int host_code);
// The 29 international letters: 81 to 9F but for the unused 8A and 8D.
bool host_is_letter(int host_code);
// ASCII 20 to 7E and the letters: the codes that stand for a character.
bool host_has_character(int host_code);
// The Unicode code point of host_code's character; 0 where it has none.
std::uint16_t host_unicode(int host_code);
// The host code whose character that is; 0 for none of the host's.
int host_code_of(std::uint16_t unicode);
