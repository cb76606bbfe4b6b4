// The DOS console's character set, code page 437, as the DOS screen drew it.
#pragma once

// The UTF-8 text of the glyph the DOS screen shows for byte c, the control
// codes 01-1F and 7F as their screen symbols (smiley, arrows, house) and 00
// as a space; a terminated string of one to three bytes.
const char* cp437_utf8(unsigned char c);
