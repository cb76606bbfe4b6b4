#include "console/text_sink.h"

#include <cstring>

#include "console/output_queue.h"
#include "console/screen_line.h"
#include "console/terminal.h"
#include "platform_facts.h"

TextSink& output_sink() {
  static TextSink output{SinkTo::kOutput, nullptr, 0, 0, 0, false};
  return output;
}

TextSink line_sink(char* room, std::size_t size) {
  room[0] = '\0';
  return {SinkTo::kLine, room, size, 0, 0, false};
}

TextSink message_sink(char* room, std::size_t size) {
  room[0] = '\0';
  return {SinkTo::kError, room, size, 0, 0, false};
}

bool sink_on_screen(const TextSink& sink) {
  return sink.to == SinkTo::kError ? terminal_error_is_screen() : terminal_output_is_screen();
}

namespace {

// Room for n bytes at the end of a line or a message, fewer where the room
// ends, taken at once and terminated: where they go.
[[gnu::always_inline]] inline char* take_room(TextSink& s, std::size_t& n) {
  std::size_t room = s.size - 1 - s.length;
  if (n > room) n = room;
  char* at = s.bytes + s.length;
  s.length += n;
  s.bytes[s.length] = '\0';
  return at;
}

}  // namespace

void sink_bytes(TextSink& s, const char* data, std::size_t n, bool each_a_column) {
  if (s.to == SinkTo::kOutput) {
    queue_output(data, n);
    return;
  }
  char* at = take_room(s, n);
  std::memcpy(at, data, n);
  // Where no text is ever UTF-8, every byte is a column.
  if (each_a_column || !kUtf8Possible) {
    s.columns += static_cast<int>(n);
    return;
  }
  for (std::size_t i = 0; i < n; ++i)
    if ((static_cast<unsigned char>(data[i]) & 0xC0) != 0x80) ++s.columns;
}

void sink_text(TextSink& sink, const char* text) { sink_bytes(sink, text, std::strlen(text)); }

void sink_byte(TextSink& sink, unsigned char byte) {
  char c = static_cast<char>(byte);
  sink_bytes(sink, &c, 1, true);
}

void sink_hex_byte(TextSink& sink, unsigned char byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  const char digits[2] = {kDigits[byte >> 4], kDigits[byte & 0xF]};
  sink_bytes(sink, digits, 2, true);
}

void print_line(const TextSink& line, const char* end) {
  std::size_t n = std::strlen(end);
  // With its end in one piece where the line's room holds both (its
  // terminator put back after): a piece costs DOS more than its bytes.
  if (line.length + n < line.size) {
    std::memcpy(line.bytes + line.length, end, n);
    queue_output(line.bytes, line.length + n);
    line.bytes[line.length] = '\0';
    return;
  }
  queue_output(line.bytes, line.length);
  queue_output(end, n);
}

namespace {

// Every byte's cell of four columns, its two hex digits after two spaces
// (only spaces for 0): a cell in one move, no branch and no fill.
struct HexCells {
  char cells[256 * 4];
};

constexpr HexCells hex_cells() {
  HexCells table{};
  for (std::size_t b = 0; b < 256; ++b) {
    char* cell = table.cells + 4 * b;
    cell[0] = cell[1] = ' ';
    cell[2] = b == 0 ? ' ' : "0123456789ABCDEF"[b >> 4];
    cell[3] = b == 0 ? ' ' : "0123456789ABCDEF"[b & 0xF];
  }
  return table;
}

constexpr HexCells kHexCells = hex_cells();

}  // namespace

void print_hex_row(const char* label, std::size_t label_length, const unsigned char* bytes,
                   std::size_t n) {
  char* row = queue_room(label_length + n * 4);
  for (std::size_t i = 0; i < label_length; ++i) *row++ = label[i];
  for (const unsigned char* end = bytes + n; bytes != end; ++bytes, row += 4) {
    const char* cell = kHexCells.cells + 4 * std::size_t{*bytes};
    row[0] = cell[0];
    row[1] = cell[1];
    row[2] = cell[2];
    row[3] = cell[3];
  }
  // The line end through the screen line's record, which it starts over.
  queue_output("\n", 1);
}

void print_trimmed_line(TextSink& line, const char* end) {
  while (line.length > 0 && line.bytes[line.length - 1] == ' ') --line.length;
  print_line(line, end);
}

void sink_fill(TextSink& s, char c, std::size_t n) {
  if (s.to != SinkTo::kOutput) {
    // In one fill: DOS pays for each call more than for a byte.
    char* at = take_room(s, n);
    std::memset(at, c, n);
    s.columns += static_cast<int>(n);
    return;
  }
  char run[16];
  std::memset(run, c, sizeof run);
  for (std::size_t k; n > 0; n -= k) {
    k = n < sizeof run ? n : sizeof run;
    queue_output(run, k);
  }
}

void sink_pad(TextSink& sink, int column) {
  sink_fill(sink, ' ',
            sink.columns < column ? static_cast<std::size_t>(column - sink.columns) : (sink.columns > 0 ? 1 : 0));
}
