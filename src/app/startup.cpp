#include "app/startup.h"

#include <cstring>

#include "app/driver_path.h"
#include "app/main_menu.h"
#include "console/console.h"
#include "driver/driver_image.h"

namespace {

constexpr const char* kUsage =
    "Usage: kaltomod [DIRECTORY]\n"
    "Changes the printer character set and the screen block graphics codes in\n"
    "KALTO3.COD, the KALTO III console driver, in DIRECTORY or else in the current\n"
    "directory. DIRECTORY may be written as under DOS (C:\\KALTO); on POSIX systems\n"
    "\"\\\" is read as \"/\". Nothing is written to the file before W at the menu.\n"
    "\n"
    "  kaltomod --help      show this text\n"
    "  kaltomod --version   show the version\n"
    "\n"
    "Exit status: 0 after Q or a completed W, 1 when the file cannot be used or\n"
    "input ends at the menu. See kaltomod(1).\n";

}  // namespace

int run_kaltomod(int argc, char** argv) {
  // Only these exact words; anything else, "--helpx" too, names a directory.
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    print("%s", kUsage);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    print("kaltomod 3.1\n");
    return 0;
  }
  console_start();
  DriverPath path = build_driver_path(argc > 1 ? argv[1] : nullptr);

  print("\n\n\n\n\n\n\n\n");
  print("KALTOMOD  KALTO III Console Driver Modification Program  Version 3.1\n"
        "Made 2026 by the kaltomod developers\n%s\n",
        "Keep a copy of KALTO3.COD: changes are written over the file itself.\n");

  static DriverImage image;  // lives, with its open file, for the whole run
  switch (load_driver_image(image, path.typed.c_str(), path.shown.c_str())) {
    case LoadResult::kLoaded:
      break;
    case LoadResult::kCannotOpen:
      print("Can't find KALTO3.COD.\n\n");
      print("If KALTO3.COD is on another disk or directory, please supply the\n");
      print("path on the command line.\n\n");
      return 1;
    default:
      return 1;
  }

  print("Modifying ");
  put_outside_text(path.shown.c_str());
  print(":\n\n");
  DriverText text = driver_text(image);
  put_dos_text(text.bytes, text.length);
  return main_menu(image);
}
