#include "editors/font_reference.h"

#include "console/console.h"

void show_font_reference() {
  print("\n\n");
  print("The table below lists the fonts used by KALTO III by hex value.\n\n");
  print("      2x        3x     4x    5x    6x   7x       8x         9x\n\n");
  print("x0  Space        0  at sign   P   grave  p    not used  a-umlaut\n");
  print("x1  expl mark    1      A     Q     a    q    a-ring    e-umlaut\n");
  print("x2  doub quote   2      B     R     b    r    A-ring    i-umlaut\n");
  print("x3  pound sign   3      C     S     c    s    c-cedilla o-umlaut\n");
  print("x4  dollar sign  4      D     T     d    t    C-cedilla u-umlaut\n");
  print("x5  percent      5      E     U     e    u    ae-ligit  a-circumfl\n");
  print("x6  ampersand    6      F     V     f    v    AE-ligit  e-circumfl\n");
  print("x7  apostrophe   7      G     W     g    w    y-umlaut  i-circumfl\n");
  print("x8  left paren   8      H     X     h    x    N-tilde   o-circumfl\n");
  print("x9  right paren  9      I     Y     i    y    a-acute   u-circumfl\n");
  print("xA  asterisk   colon    J     Z     j    z    not used  a-grave\n");
  print("xB  plus sign  s colon  K   l brkt  k  l brc  e-acute   e-grave\n");
  print("xC  comma      l than   L   bslash  l  vert   i-acute   i-grave\n");
  print("xD  dash       equals   M   r brkt  m  r brc  not used  o-grave\n");
  print("xE  period     g than   N   circumf n  tilde  o-acute   u-grave\n");
  print("xF  f slash    ques mk  O   underl  o         u-acute   n-tilde\n");
  print("\nPress any key to continue.\n\n");
  read_key();  // any key, even the end of input, returns to the editor
}
