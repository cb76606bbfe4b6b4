#include "console/reply.h"

#include "console/console_input.h"
#include "console/format.h"
#include "console/console_state.h"

namespace {

ConsoleInput& in = console_state.in;

bool is_blank(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// Makes a byte available, reading another line when this one is used up.
bool have_byte() {
  if (in.line_pos < in.line_len) return true;
  if (in.replies_ended) return false;
  bool cancelled = false;
  in.line_len = read_input_line(in.line, sizeof in.line, cancelled);
  in.line_pos = 0;
  // A cancelled line ends only the prompt that waited for it.
  in.line_cancelled = in.line_len == 0 && cancelled;
  if (in.line_len == 0 && !cancelled) in.replies_ended = true;
  return in.line_len > 0;
}

}  // namespace

int read_token(char* buffer, int max) {
  for (;;) {
    if (!have_byte()) {
      buffer[0] = '\0';
      return -1;
    }
    if (!is_blank(static_cast<unsigned char>(in.line[in.line_pos]))) break;
    ++in.line_pos;
  }
  int n = 0;
  // The count is tested first, so a full token never makes have_byte read another line. With max
  // 5, "123456" gives "12345" and leaves "6" for the next read.
  while (n < max && have_byte() && !is_blank(static_cast<unsigned char>(in.line[in.line_pos])))
    buffer[n++] = in.line[in.line_pos++];
  buffer[n] = '\0';
  return 1;
}

Reply read_reply(char (&buffer)[kReplyMax + 1]) {
  if (read_token(buffer, kReplyMax) < 0) return in.line_cancelled ? Reply::kCancelled : Reply::kEnded;
  bool longer = false;
  while (have_byte() && !is_blank(static_cast<unsigned char>(in.line[in.line_pos]))) {
    ++in.line_pos;
    longer = true;
  }
  return longer ? Reply::kTooLong : Reply::kTaken;
}

int parse_hex(const char* token, std::uint16_t& value) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(token);
  while (is_blank(*p)) ++p;
  if (*p == '\0') return -1;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  unsigned number = 0;
  bool any = false;
  for (;; ++p) {
    unsigned digit;
    if (*p >= '0' && *p <= '9') digit = *p - '0';
    else if (*p >= 'A' && *p <= 'F') digit = *p - 'A' + 10;
    else if (*p >= 'a' && *p <= 'f') digit = *p - 'a' + 10;
    else break;
    // Only the low 16 bits stay: "12345" becomes 2345.
    number = ((number << 4) | digit) & 0xFFFF;
    any = true;
  }
  if (!any) return 0;
  // Two's complement in 16 bits: "-1" gives FFFF, and the mask brings "-0" from 10000 back to 0.
  value = static_cast<std::uint16_t>(negative ? (0x10000 - number) & 0xFFFF : number);
  return 1;
}

Reply ask_hex_reply(const char* prompt, unsigned low, unsigned high, std::uint16_t& value) {
  for (;;) {
    print("%s", prompt);
    char reply[kReplyMax + 1];
    Reply got = read_reply(reply);
    if (got == Reply::kEnded || got == Reply::kCancelled) return got;
    std::uint16_t number;
    if (got == Reply::kTaken && parse_hex(reply, number) == 1 && number >= low && number <= high) {
      value = number;
      return Reply::kTaken;
    }
  }
}
