#include "reports/test_screen.h"

#include "console/console.h"
#include "reports/report_text.h"
#include "tables/codes.h"
#include "tables/graphics_items.h"

namespace {

constexpr int kInside = 36;  // columns between the box's sides

struct Drawing {
  const DriverImage* image;
  bool utf8;
};

void add_glyph(TextSink& line, const Drawing& d, int item) {
  unsigned char code = graphics_code(*d.image, item);
  if (kUtf8Possible && d.utf8)
    sink_text(line, cp437_utf8(code));
  else
    sink_graphics_byte(line, code);
}

void edge(const Drawing& d, int left, int right) {
  char room[kReportLineRoom];
  TextSink line = line_sink(room, sizeof room);
  add_glyph(line, d, left);
  for (int i = 0; i < kInside; ++i) add_glyph(line, d, kHorizontalSegment);
  add_glyph(line, d, right);
  print_trimmed_line(line, "\n");
}

// A row inside the box: up to three pieces, a graphics item before each
// piece when its item is not -1.
struct Piece {
  int item;
  const char* text;
};

void row(const Drawing& d, const Piece* pieces, int n) {
  char room[kReportLineRoom];
  TextSink line = line_sink(room, sizeof room);
  add_glyph(line, d, kVerticalSegment);
  for (int i = 0; i < n; ++i) {
    sink_text(line, " ");
    if (pieces[i].item >= 0) {
      add_glyph(line, d, pieces[i].item);
      sink_text(line, " ");
    }
    sink_text(line, pieces[i].text);
  }
  sink_pad(line, kInside + 1);
  add_glyph(line, d, kVerticalSegment);
  print_trimmed_line(line, "\n");
}

}  // namespace

void print_test_screen(const DriverImage& image, const char* shown_path, bool utf8) {
  const Drawing d{&image, utf8};
  print_heading("Screen graphics test of %s\n\n", shown_path);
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
    char room[kReportLineRoom];
    TextSink line = line_sink(room, sizeof room);
    sink_format(line, "%d", item);
    sink_pad(line, 6);
    sink_hex_byte(line, graphics_code(image, item));
    sink_pad(line, 12);
    add_glyph(line, d, item);
    sink_pad(line, 19);
    sink_text(line, graphics_item_name(item));
    print_trimmed_line(line, "\n");
  }
}
