#pragma once

// The host application's font table; returns on any key.
void show_font_reference();
