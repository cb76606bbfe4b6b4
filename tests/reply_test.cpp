#include "console/reply.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/terminal_memory.h"

namespace {

// A fresh session on this input.
void start_input(const std::string& input) {
  memory_terminal_reset(input);
  reset_console();
}

struct HexCase {
  const char* token;
  int result;
  std::uint16_t value;  // what value holds afterwards (it starts as 0x1234)
};

TEST(ParseHex, ConvertsTheNumberAtTheStartOfTheToken) {
  const HexCase cases[] = {
      {"5c", 1, 0x5C},    {"5C", 1, 0x5C},     {"4G", 1, 0x4},     {"G4", 0, 0x1234},
      {"0x41", 1, 0x0},   {"+41", 1, 0x41},    {"-1", 1, 0xFFFF},  {"-FF01", 1, 0x00FF},
      {"100FF", 1, 0xFF}, {"1009B", 1, 0x9B},  {"09B", 1, 0x9B},   {"+9B", 1, 0x9B},
      {"00FF", 1, 0xFF},  {"-", 0, 0x1234},    {"+", 0, 0x1234},   {"", -1, 0x1234},
      {"?", 0, 0x1234},   {"ffff", 1, 0xFFFF}, {"10000", 1, 0x0},  {"-0", 1, 0x0},
      {"\xA5", 0, 0x1234}, {"+-1", 0, 0x1234}, {"aBcD", 1, 0xABCD},
  };
  for (const HexCase& c : cases) {
    std::uint16_t value = 0x1234;
    EXPECT_EQ(parse_hex(c.token, value), c.result) << '"' << c.token << '"';
    EXPECT_EQ(value, c.value) << '"' << c.token << '"';
  }
}

struct TokenCase {
  const char* input;
  int max;
  std::vector<std::string> tokens;  // what successive reads give before the end
};

TEST(ReadToken, TakesTokensAsTheRulesSay) {
  const TokenCase cases[] = {
      {"41 42\n", 5, {"41", "42"}},
      {"5C9B\n", 2, {"5C", "9B"}},
      {"\n\n   \t\n  7\n", 2, {"7"}},
      {"abc", 5, {"abc"}},
      {"\x0b\x0c\r x\xff y\n", 5, {"x\xff", "y"}},
      {"12345678\n", 5, {"12345", "678"}},
      {"", 2, {}},
      {"   \n\t", 2, {}},
  };
  for (const TokenCase& c : cases) {
    start_input(c.input);
    char buffer[8];
    for (const std::string& expected : c.tokens) {
      ASSERT_EQ(read_token(buffer, c.max), 1) << c.input;
      EXPECT_EQ(std::string(buffer), expected) << c.input;
    }
    EXPECT_EQ(read_token(buffer, c.max), -1) << c.input;
    EXPECT_STREQ(buffer, "");
    // Once input has ended it stays ended.
    EXPECT_EQ(read_token(buffer, c.max), -1) << c.input;
  }
}

TEST(ReadToken, ReadsNoFurtherThanTheLineItNeeds) {
  // From a pipe a byte at a time; from a file a block, the rest given back.
  for (bool file : {false, true}) {
    start_input("5C\nrest");
    memory_terminal_set_file(file);
    char buffer[8];
    ASSERT_EQ(read_token(buffer, 2), 1);
    // The newline after 5C stays unread in the line; the next line is not taken.
    EXPECT_EQ(memory_terminal_consumed(), 3u) << file;
    EXPECT_EQ(read_key(), 'r') << file;
  }
}

TEST(ReadReply, RejectsAndConsumesARunLongerThanFiveCharacters) {
  start_input("123456 9B 12345\n");
  char reply[kReplyMax + 1];
  EXPECT_EQ(read_reply(reply), Reply::kTooLong);
  EXPECT_EQ(read_reply(reply), Reply::kTaken);
  EXPECT_STREQ(reply, "9B");
  EXPECT_EQ(read_reply(reply), Reply::kTaken);
  EXPECT_STREQ(reply, "12345");
  EXPECT_EQ(read_reply(reply), Reply::kEnded);
}

}  // namespace
