// The key decoder and the line editor on arbitrary typing at a keyboard, with
// pauses and stops anywhere in it, on the in-memory terminal. What reaches
// the screen is played on a model of one screen row.
//
// Input: byte 0: bit 0 a UTF-8 locale, bit 1 reply lines (else menu keys),
// bits 2-7 the screen's width (10 + 0..63 columns); byte 1: the number of
// events (up to 16), each two bytes: an offset into the typing and what
// happens before it (bit 0: a stop and continue, else a pause longer than
// any wait); the rest is the typing.
//
// The properties, beyond no crash and no hang:
// - Every typed byte is in exactly one key, in order; a key is a byte, one
//   well-formed UTF-8 character (in a UTF-8 locale), or an escape sequence
//   starting with ESC, however long (its bytes beyond a key's room counted).
// - A CSI key ends at its final byte, CAN or SUB, or where a byte of no CSI,
//   a pause or the end came: never with the next key's bytes inside it.
// - Nothing but text, BS, CR and LF reaches the screen: no ESC, no other
//   control, no C1 control, no byte of no character.
// - A menu key's echo takes exactly one column, and "\b \b" leaves the
//   prompt's row as it was.
// - A reply line holds no control byte but its final LF; the screen row
//   shows exactly the prompt and the line when it ends, and never runs into
//   the screen's last column.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/key_decoder.h"
#include "console/terminal.h"
#include "console/terminal_memory.h"
#include "fuzz_check.h"

namespace {

const std::string kPrompt = "> ";

std::string trimmed(std::string t) {
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// One screen row as a terminal keeps it: a cell per column, each holding
// the character's bytes ("" for the right half of a wide one).
struct Row {
  std::vector<std::string> cells;
  std::size_t cursor = 0;
  std::size_t widest = 0;  // the furthest column the cursor reached

  std::string text() const {
    std::string t;
    for (const std::string& c : cells) t += c;
    return trimmed(t);
  }
  void put(const std::string& ch, std::size_t width) {
    if (cells.size() < cursor + width) cells.resize(cursor + width, " ");
    cells[cursor] = ch;
    if (width == 2) cells[cursor + 1] = "";
    cursor += width;
    if (cursor > widest) widest = cursor;
  }
};

// Plays out on the row; the rows ended by LF are kept in ended.
void play(Row& row, std::vector<std::string>& ended, const std::string& out, bool utf8) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c == '\b') {
      if (row.cursor > 0) --row.cursor;
    } else if (c == '\r') {
      row.cursor = 0;
    } else if (c == '\n') {
      ended.push_back(row.text());
      row = Row{};
    } else {
      require(c >= 0x20 && c != 0x7F, "no control byte but BS, CR and LF reaches the screen");
      if (c < 0x80 || !utf8) {
        require(c < 0x80 || c >= 0xA0, "no C1 byte reaches the screen");
        row.put(std::string(1, static_cast<char>(c)), 1);
        continue;
      }
      std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
      require(n > 0 && i + n <= out.size(), "only whole UTF-8 characters reach the screen");
      std::uint32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
      for (std::size_t k = 1; k < n; ++k) {
        unsigned char b = static_cast<unsigned char>(out[i + k]);
        require((b & 0xC0) == 0x80, "only whole UTF-8 characters reach the screen");
        cp = (cp << 6) | (b & 0x3Fu);
      }
      require(cp >= 0xA0, "no C1 character reaches the screen");
      int width = char_columns(cp);
      require(width == 1 || width == 2, "only characters of a known width reach the screen");
      row.put(out.substr(i, n), static_cast<std::size_t>(width));
      i += n - 1;
    }
  }
}

void start(const std::string& typing, const std::uint8_t* events, std::size_t count, bool utf8,
           int columns) {
  memory_terminal_reset(typing);
  memory_terminal_set_keyboard(true, columns);
  memory_terminal_set_utf8(utf8);
  for (std::size_t e = 0; e < count; ++e)
    memory_terminal_add_event(typing.empty() ? 0 : events[2 * e] % (typing.size() + 1),
                              events[2 * e + 1] & 1 ? kInputResumed : kInputTimedOut);
  reset_console();
}

void check_keys(const std::string& typing, bool utf8) {
  std::string all;
  for (;;) {
    Key key;
    read_decoded_key(key);
    if (key.code == kInputEnded) break;
    if (key.code == kResumedKey) {
      require(key.length == 0, "a continue is no key");
      continue;
    }
    std::string bytes(reinterpret_cast<const char*>(key.bytes), key.length);
    require(key.beyond == 0 || key.code == kSequenceKey, "only a sequence is longer than a key's room");
    all += bytes;
    all += typing.substr(all.size(), key.beyond);
    if (key.code == kSequenceKey && bytes[1] == '[' && key.beyond == 0)
      for (std::size_t i = 2; i + 1 < bytes.size(); ++i)
        require(bytes[i] >= 0x20 && bytes[i] < 0x40, "a CSI ends at its first final byte");
    if (key.code >= 0 && key.code <= 0xFF) {
      require(key.length == 1 && static_cast<unsigned char>(bytes[0]) == key.code,
              "a key of one byte is that byte");
    } else if (key.code >= kCharKey && key.code < kBadKey) {
      char expect[4];
      std::size_t n = utf8_encode(static_cast<std::uint32_t>(key.code - kCharKey), expect);
      require(utf8 && bytes == std::string(expect, n), "a character is its UTF-8 bytes");
    } else if (key.code == kSequenceKey) {
      require(key.length >= 2 && bytes[0] == '\x1b', "a sequence starts with ESC");
    } else {
      require(key.code == kBadKey && utf8 && key.length >= 1, "bytes of no character");
    }
  }
  require(all == typing, "every typed byte is in exactly one key, in order");
}

void check_menu_keys(bool utf8) {
  Row row;
  std::vector<std::string> ended;
  for (;;) {
    std::size_t at = memory_terminal_output().size();
    print("%s", kPrompt.c_str());
    int key = read_key();
    if (key == kEndOfInput) break;
    echo_key(key);
    flush_output();
    play(row, ended, memory_terminal_output().substr(at), utf8);
    require(ended.empty() && row.cursor == kPrompt.size() + 1, "a key's echo takes one column");
    at = memory_terminal_output().size();
    print("\b \b\n");
    flush_output();
    play(row, ended, memory_terminal_output().substr(at), utf8);
    require(ended.size() == 1 && ended[0] == ">", "\"\\b \\b\" takes the echo off again");
    ended.clear();
  }
}

void check_lines(bool utf8, int columns) {
  Row row;
  std::vector<std::string> ended;
  for (;;) {
    std::size_t at = memory_terminal_output().size();
    print("%s", kPrompt.c_str());
    char line[4096];
    bool cancelled = false;
    std::size_t n = read_input_line(line, sizeof line, cancelled);
    flush_output();
    play(row, ended, memory_terminal_output().substr(at), utf8);
    require(row.widest < static_cast<std::size_t>(columns), "a line never reaches the last column");
    if (cancelled) {
      // Shows nothing; the screen that follows starts a line of its own.
      require(n == 0 && ended.empty() && row.text() == ">", "a cancelled line is empty");
      print("\n");
      flush_output();
      row = Row{};
      continue;
    }
    if (n == 0) break;
    std::string text(line, n);
    bool entered = n > 0 && text.back() == '\n';
    if (entered) text.pop_back();
    for (char c : text)
      require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "a line holds no control byte");
    std::string shown = entered ? (require(ended.size() == 1, "Enter ends the row"), ended[0])
                                : row.text();
    // Blanks at the end of a row look alike, typed or erased.
    require(shown == trimmed(kPrompt + text), "the row shows the prompt and the line");
    ended.clear();
    row = Row{};
    if (!entered) break;  // the end of input
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t n) {
  if (n < 2) return 0;
  bool utf8 = data[0] & 1;
  bool lines = data[0] & 2;
  int columns = 10 + (data[0] >> 2);
  std::size_t count = data[1] & 15;
  if (n < 2 + 2 * count) return 0;
  const std::uint8_t* events = data + 2;
  std::string typing(reinterpret_cast<const char*>(events + 2 * count), n - 2 - 2 * count);

  start(typing, events, count, utf8, columns);
  check_keys(typing, utf8);
  start(typing, events, count, utf8, columns);
  if (lines) check_lines(utf8, columns);
  else check_menu_keys(utf8);
  return 0;
}
