#include "app/platform_help.h"

const char kHelpDirectory[] = "directory, such as C:\\KALTO.\n";
const char kHelpShowCharacters[] = "(by their font table names)";
const char kHelpToPrinter[] = "(> PRN, or --output PRN)";
// The DOS zip is laid out as a FreeDOS package.
const char kManualPlace[] = "DOC\\KALTOMOD\\KALTOMOD.TXT in the zip";
