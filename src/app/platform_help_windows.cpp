#include "app/platform_help.h"

const char kHelpDirectory[] = "directory, such as C:\\KALTO.\n";
const char kHelpShowCharacters[] = "(glyphs in a UTF-8 console)";
// PowerShell's > would re-encode the page: --output writes it as it is.
const char kHelpToPrinter[] = "(--output PRN, or --output LPT1)";
// The Windows zip's text beside the program.
const char kManualPlace[] = "kaltomod.txt, beside kaltomod.exe";
