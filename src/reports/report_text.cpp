#include "reports/report_text.h"

#include "console/console.h"
#include "presets/presets.h"
#include "tables/font_table.h"


const char* host_char_text(int host_code, bool utf8) {
  if (utf8 && host_has_character(host_code)) return host_char_utf8(host_code);
  return font_name(host_code);
}
