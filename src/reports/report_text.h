// Small pieces shared by the reports (--show, --export, --apply, the test
// page and screen): a line built in columns, and texts that are safe to
// print whatever the file or command line held.
#pragma once

#include <cstddef>

#include "console/console.h"

// Room for a report line (line_sink): 240 bytes and the terminator.
constexpr std::size_t kReportLineRoom = 241;

// A host code's character: its UTF-8 glyph when utf8 is set and it has one,
// else its font table name ("" for 7F).
const char* host_char_text(int host_code, bool utf8);
