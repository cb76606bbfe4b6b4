#include "app/commands.h"

#include "console/console.h"
#include "presets/presets.h"
#include "reports/map_report.h"
#include "reports/table_export.h"
#include "reports/test_page.h"
#include "reports/test_screen.h"

int run_command(const CommandLine& line, const DriverPath& path, const DriverSession& session) {
  const DriverImage& image = session.image;
  const PrinterSet* printer = line.printer ? &line.printer_set : nullptr;
  switch (line.command) {
    case Command::kShow:
      print_map_report(image, path.shown, printer, console_utf8());
      return 0;
    case Command::kExport:
      export_tables(image, path.shown);
      return 0;
    case Command::kTestPage:
      print_test_page(image, path.shown, printer, line.select ? &line.setup : nullptr);
      return 0;
    case Command::kTestScreen:
      print_test_screen(image, path.shown, console_utf8());
      return 0;
    case Command::kApply:  // run_apply
    case Command::kInteractive:
    case Command::kHelp:
    case Command::kVersion:
    case Command::kPresets:
      break;  // none of them a command on the driver file
  }
  return 1;
}
