#include "reports/report_text.h"

#include <cstring>

#include "console/console.h"
#include "presets/presets.h"
#include "tables/font_table.h"

void line_start(ReportLine& line) {
  line.length = 0;
  line.columns = 0;
  line.bytes[0] = '\0';
}

void line_add(ReportLine& line, const char* text) {
  for (; *text && line.length < ReportLine::kLineBytes; ++text) {
    line.bytes[line.length++] = *text;
    // Continuation bytes of a UTF-8 sequence take no column of their own.
    if ((static_cast<unsigned char>(*text) & 0xC0) != 0x80) ++line.columns;
  }
  line.bytes[line.length] = '\0';
}

void line_add_byte(ReportLine& line, unsigned char byte) {
  if (line.length >= ReportLine::kLineBytes) return;
  line.bytes[line.length++] = static_cast<char>(byte);
  line.bytes[line.length] = '\0';
  ++line.columns;
}

void line_add_hex(ReportLine& line, unsigned value) {
  char text[3] = {};
  hex_byte_text(value & 0xFF, text);
  line_add(line, text);
}

void line_pad(ReportLine& line, int column) {
  if (line.columns >= column && line.columns > 0) line_add(line, " ");
  if (line.columns >= column) return;
  std::size_t spaces = static_cast<std::size_t>(column - line.columns);
  if (spaces > ReportLine::kLineBytes - line.length) spaces = ReportLine::kLineBytes - line.length;
  std::memset(line.bytes + line.length, ' ', spaces);
  line.length += spaces;
  line.columns += static_cast<int>(spaces);
  line.bytes[line.length] = '\0';
}

void line_print(const ReportLine& line, const char* end) {
  std::size_t n = line.length;
  while (n > 0 && line.bytes[n - 1] == ' ') --n;
  print_text(line.bytes, n);
  print_text(end);
}

void print_path(const char* path) { put_outside_line(path); }

const char* host_char_text(int host_code, bool utf8) {
  if (utf8 && host_has_character(host_code)) return host_char_utf8(host_code);
  return font_name(host_code);
}
