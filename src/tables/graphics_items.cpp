/*
 * Holds the name of each graphics item in the order of GraphicsItem and looks it up by index;
 * other numbers give an empty string, not null.
 */
#include "tables/graphics_items.h"

#include "tables/codes.h"

namespace {

const char* const kNames[kGraphicsItems] = {
    "Bottom Left Elbow (3:00 clock face)",
    "Bottom Right Elbow (9:00 clock face)",
    "Top Left Elbow (3:30 clock face)",
    "Top Right Elbow (9:30 clock face)",
    "Horizontal segment",
    "Vertical segment",
    "Top brace (3:30 clock face)",
    "Bottom brace (3:00 clock face)",
    "Bullet symbol",
    "Panel separator",
};

}  // namespace

const char* graphics_item_name(int item) { return item >= 0 && item < kGraphicsItems ? kNames[item] : ""; }
