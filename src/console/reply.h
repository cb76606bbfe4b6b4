// Replies typed on a line: tokens and hexadecimal numbers.
#pragma once

#include <cstdint>

// The most characters a reply without a limit of its own may have.
constexpr int kReplyMax = 5;

// Stores the next token (at most max characters) in buffer, terminated, and
// returns 1; at the end of input stores an empty token and returns -1.
int read_token(char* buffer, int max);

// Converts the hexadecimal number at the start of token: 1 when a number was
// stored in value (low 16 bits), 0 when no digit came, -1 for an empty token.
int parse_hex(const char* token, std::uint16_t& value);

// What a reply without a limit of its own is.
enum class Reply : std::uint8_t {
  kTaken,    // a token of up to kReplyMax characters, in the buffer
  kTooLong,  // a longer one, consumed whole and rejected
  kEnded,    // none: the input has ended
  kCancelled,  // none: the user ended this prompt at a keyboard, the input goes on
};
Reply read_reply(char (&buffer)[kReplyMax + 1]);

// Prints prompt and reads replies without a limit of their own until one is
// a number from low to high (kTaken); repeats the prompt otherwise. kEnded
// at the end of input, kCancelled when the user ended the prompt.
Reply ask_hex_reply(const char* prompt, unsigned low, unsigned high, std::uint16_t& value);
