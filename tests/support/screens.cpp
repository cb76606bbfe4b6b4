/*
 * Builds the expected screen texts from literals plus the path or driver text the caller passes
 * in. Lines end in a bare newline, so a comparison with terminal output has to add the carriage
 * returns first.
 */
#include "screens.h"

// KALTOMOD_VERSION must be a string literal, as it is joined to its neighbours at compile time.
std::string banner() {
  return std::string(8, '\n') +
         "KALTOMOD  KALTO III Console Driver Modification Program  Version " KALTOMOD_VERSION "\n"
         "Made 2026 by the kaltomod developers\n"
         "Keep a copy of KALTO3.COD: changes are written over the file itself.\n\n";
}

// text is appended as it is, so the caller supplies its line ends.
std::string heading(const std::string& shown_path, const std::string& text) {
  return "Modifying " + shown_path + ":\n\n" + text;
}

// No newline follows the prompt: the key's echo comes on the same line, so tests can append "W"
// directly.
std::string main_menu_screen() {
  return "\n\n"
         "This program adjusts tables in the console driver that affect the way that\n"
         "KALTO III displays and prints certain symbols. Please select among the\n"
         "following options:\n\n"
         "  A  Modify Printer Character Set. Allows you to match the symbols available\n"
         "     on your printer to those needed to print KALTO III reports. NOTE -- you\n"
         "     must use INSTALL to set \"Special\" international printing or these\n"
         "     modifications will not take effect.\n\n"
         "  B  Modify screen block graphics. Use this only if you are using a console\n"
         "     that is not IBM or Z100 compatible.\n\n"
         "  Q  Quit without saving changes.\n\n"
         "  W  Save changes and quit.\n\n"
         "Enter selection: ";
}

std::string not_found_text() {
  return "Can't find KALTO3.COD.\n\n"
         "If KALTO3.COD is on another disk or directory, please supply the\n"
         "path on the command line.\n\n";
}

std::string after_editor() { return std::string(14, '\n'); }
