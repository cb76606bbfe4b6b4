#include "app/manual_place.h"

const char kManualPlace[] = "man kaltomod";
