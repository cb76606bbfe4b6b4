#include "reports/test_screen.h"

#include "console/console.h"
#include "console/cp437.h"
#include "reports/report_text.h"
#include "tables/codes.h"
#include "tables/graphics_items.h"

namespace {

constexpr int kInside = 36;  // columns between the box's sides

struct Drawing {
  const DriverImage* image;
  bool utf8;
};

void add_glyph(ReportLine& line, const Drawing& d, int item) {
  unsigned char code = graphics_code(*d.image, item);
  if (kUtf8Possible && d.utf8)
    line_add(line, cp437_utf8(code));
  else
    line_add_byte(line, code < 0x20 || code == 0x7F || output_takes_as_c1(code) ? '?' : code);
}

void edge(const Drawing& d, int left, int right) {
  ReportLine line;
  line_start(line);
  add_glyph(line, d, left);
  for (int i = 0; i < kInside; ++i) add_glyph(line, d, kHorizontalSegment);
  add_glyph(line, d, right);
  line_print(line, "\n");
}

// A row inside the box: up to three pieces, a graphics item before each
// piece when its item is not -1.
struct Piece {
  int item;
  const char* text;
};

void row(const Drawing& d, const Piece* pieces, int n) {
  ReportLine line;
  line_start(line);
  add_glyph(line, d, kVerticalSegment);
  for (int i = 0; i < n; ++i) {
    line_add(line, " ");
    if (pieces[i].item >= 0) {
      add_glyph(line, d, pieces[i].item);
      line_add(line, " ");
    }
    line_add(line, pieces[i].text);
  }
  line_pad(line, kInside + 1);
  add_glyph(line, d, kVerticalSegment);
  line_print(line, "\n");
}

}  // namespace

void print_test_screen(const DriverImage& image, const char* shown_path, bool utf8) {
  const Drawing d{&image, utf8};
  print("Screen graphics test of ");
  print_path(shown_path);
  print("\n\n");
  edge(d, kTopLeftElbow, kTopRightElbow);
  static const Piece designation[] = {{-1, "Smith, John"}, {kPanelSeparator, "b. 1901"}, {kPanelSeparator, "Boston"}};
  row(d, designation, 3);
  row(d, nullptr, 0);
  static const Piece husband[] = {{kTopBrace, "John Smith"}};
  static const Piece wife[] = {{kBottomBrace, "Mary Jones"}};
  row(d, husband, 1);
  row(d, wife, 1);
  row(d, nullptr, 0);
  static const Piece children[] = {{kBullet, "Children"}};
  static const Piece events[] = {{kBullet, "Events"}};
  row(d, children, 1);
  row(d, events, 1);
  edge(d, kBottomLeftElbow, kBottomRightElbow);
  print("\nItem  Code  Shown  Name\n");
  for (int item = 0; item < kGraphicsItems; ++item) {
    ReportLine line;
    line_start(line);
    char digit[2] = {static_cast<char>('0' + item), '\0'};
    line_add(line, digit);
    line_pad(line, 6);
    line_add_hex(line, graphics_code(image, item));
    line_pad(line, 12);
    add_glyph(line, d, item);
    line_pad(line, 19);
    line_add(line, graphics_item_name(item));
    line_print(line, "\n");
  }
}
