#include "app/manual_place.h"

// The Windows zip's text beside the program.
const char kManualPlace[] = "kaltomod.txt, beside kaltomod.exe";
