#include "app/platform_help.h"

const char kHelpDirectory[] =
    "directory. DIRECTORY may be written as under DOS (C:\\KALTO); on POSIX systems\n"
    "\"\\\" is read as \"/\". ";
const char kHelpShowCharacters[] = "(glyphs on a UTF-8 terminal)";
const char kHelpToPrinter[] = "(> /dev/lp0 or | lp)";
const char kManualPlace[] = "man kaltomod";
