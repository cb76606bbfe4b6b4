#include "app/main_menu.h"

#include "app/driver_messages.h"
#include "console/console.h"
#include "editors/printer_map_editor.h"
#include "editors/screen_graphics_editor.h"

namespace {

void show_menu() {
  print(
      "\n\n"
      "This program adjusts tables in the console driver that affect the way that\n"
      "KALTO III displays and prints certain symbols. Please select among the\n"
      "following options:\n"
      "\n"
      "  A  Modify Printer Character Set. Allows you to match the symbols available\n"
      "     on your printer to those needed to print KALTO III reports. NOTE -- you\n"
      "     must use INSTALL to set \"Special\" international printing or these\n"
      "     modifications will not take effect.\n"
      "\n"
      "  B  Modify screen block graphics. Use this only if you are using a console\n"
      "     that is not IBM or Z100 compatible.\n"
      "\n"
      "  Q  Quit without saving changes.\n"
      "\n"
      "  W  Save changes and quit.\n"
      "\n"
      "Enter selection: ");
}

}  // namespace

int main_menu(DriverSession& session, const char* shown_path) {
  for (;;) {
    show_menu();
    for (bool shown = true; shown;) {
      int key = read_key();
      if (key == kEndOfInput) {
        say("kaltomod: end of input, quitting without saving\n");
        return 1;
      }
      if (key >= 'a' && key <= 'z') key -= 0x20;
      echo_key(key);
      switch (key) {
        case 'A':
          edit_printer_map(session.image);
          print("\n\n\n\n\n\n\n\n\n\n\n\n\n\n");
          shown = false;
          break;
        case 'B':
          edit_screen_graphics(session.image);
          print("\n\n\n\n\n\n\n\n\n\n\n\n\n\n");
          shown = false;
          break;
        case 'Q':
          print("\n\n");
          if (driver_file_as_read(session)) return 0;
          say("KALTO3.COD may hold part of the changes: the last W did not complete\n");
          return 1;
        case 'W': {
          // After any other outcome the menu waits.
          flush_output();  // the echoed W shows while the file is written
          SaveReport saved = save_driver(session);
          if (saved.result == SaveResult::kSaved) return 0;
          report_save(saved, shown_path);
          break;
        }
        default:
          print("\b \b");
          break;
      }
    }
  }
}
