#include "app/manual_place.h"

// The DOS zip is laid out as a FreeDOS package.
const char kManualPlace[] = "DOC\\KALTOMOD\\KALTOMOD.TXT in the zip";
