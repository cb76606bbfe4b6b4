#include "console/line_editor.h"

#include <cstring>

#include "console/key_decoder.h"
#include "console/output_queue.h"
#include "console/screen_line.h"
#include "console/terminal.h"

namespace {

constexpr int kBackspace = 0x08;
constexpr int kDelete = 0x7F;
constexpr int kEraseLine = 0x15;  // Ctrl-U
constexpr int kEndKey = 0x04;     // Ctrl-D
constexpr int kSuspendKey = 0x1A;  // Ctrl-Z: reaches here only where it does not suspend

// Room a reply has even where the prompt leaves less before the screen's
// edge: a reply of five characters; erasures there may show less well.
constexpr int kMinRoom = 6;

constexpr std::size_t kMaxChars = 512;

void erase_columns(int columns) {
  for (int i = 0; i < columns; ++i) queue_output("\b", 1);
  for (int i = 0; i < columns; ++i) queue_output(" ", 1);
  for (int i = 0; i < columns; ++i) queue_output("\b", 1);
}

}  // namespace

bool ends_prompt(int key) { return key == kEndKey || key == kSuspendKey; }

LineEnd edit_line(char* buf, std::size_t cap, std::size_t& length) {
  length = 0;
  // Each character's bytes and columns, to take it back whole.
  unsigned char char_bytes[kMaxChars];
  unsigned char char_width[kMaxChars];
  std::size_t chars = 0;
  int used = 0;  // columns
  int columns = terminal_columns();
  int room = columns - 1 - output_column() % columns;
  if (room < kMinRoom) room = kMinRoom;
  for (;;) {
    flush_output();
    Key key;
    read_decoded_key(key);
    int code = key.code;
    if (code == kInputEnded) return LineEnd::kEnded;
    if (code == kResumedKey) {
      redraw_line();
      continue;
    }
    if (code == '\r' || code == '\n') {
      if (length < cap) buf[length++] = '\n';
      queue_output("\n", 1);
      return LineEnd::kEntered;
    }
    if (ends_prompt(code) && length == 0) return LineEnd::kCancelled;
    if (code == kBackspace || code == kDelete || code == kEraseLine) {
      do {
        if (chars == 0) break;
        --chars;
        length -= char_bytes[chars];
        used -= char_width[chars];
        erase_columns(char_width[chars]);
      } while (code == kEraseLine);
      continue;
    }
    if (code == '\t') {
      // A blank between tokens as a space is: shown in one column, so that
      // it can be taken back.
      code = ' ';
      key.bytes[0] = ' ';
    }
    int width = key_columns(code);
    // Room is kept for the "\n" that ends the line.
    if (width == 0 || used + width > room || chars == kMaxChars || length + key.length >= cap)
      continue;
    std::memcpy(buf + length, key.bytes, key.length);
    queue_output(reinterpret_cast<const char*>(key.bytes), key.length);
    length += key.length;
    char_bytes[chars] = static_cast<unsigned char>(key.length);
    char_width[chars++] = static_cast<unsigned char>(width);
    used += width;
  }
}
