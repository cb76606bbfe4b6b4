// The names of the screen graphics items (see GraphicsItem in codes.h).
#pragma once

// Item 0..9's name ("Bullet symbol"); "" for others.
const char* graphics_item_name(int item);
