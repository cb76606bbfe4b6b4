// The fixed texts of kaltomod's screens, written out independently of the
// program so that end-to-end tests compare whole outputs byte for byte.
#pragma once

#include <string>

// Eight newlines and the banner, up to the line where the file is named.
std::string banner();
// "Modifying PATH:" and the driver's text, as start-up shows them.
std::string heading(const std::string& shown_path, const std::string& text);
// The main menu, from its two leading newlines to "Enter selection: ".
std::string main_menu_screen();
// What start-up prints when the file cannot be opened.
std::string not_found_text();
// Fourteen newlines: what follows an editor's return before the menu.
std::string after_editor();
