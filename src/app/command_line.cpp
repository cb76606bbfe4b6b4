#include "app/command_line.h"

#include <cstring>

#include "console/console.h"
#include "presets/presets.h"
#include "reports/test_page.h"

namespace {

struct Option {
  const char* name;
  Command command;  // kInteractive: a modifier, not a command
  bool takes_value;
  bool optional_value = false;  // only after "=", as GNU's optional values
};

const Option kOptions[] = {
    {"--show", Command::kShow, false},         {"--export", Command::kExport, false},
    {"--apply", Command::kApply, true},        {"--presets", Command::kPresets, false},
    {"--test-page", Command::kTestPage, false}, {"--test-screen", Command::kTestScreen, false},
    {"--help", Command::kHelp, false},         {"--version", Command::kVersion, false},
    {"--printer", Command::kInteractive, true}, {"--dry-run", Command::kInteractive, false},
    {"--select", Command::kInteractive, false, true},
};

const char* name_of(Command command) {
  for (const Option& o : kOptions)
    if (o.command == command) return o.name;
  return "";
}

// A message of parts, quoted arguments shown with control bytes as '?' so
// that it stays on one line.
struct Message {
  char text[200];
  std::size_t length;
};

void add(Message& m, const char* s, bool quoted = false) {
  for (; *s && m.length < sizeof m.text - 1; ++s) {
    unsigned char c = static_cast<unsigned char>(*s);
    m.text[m.length++] = quoted && (c < 0x20 || c == 0x7F) ? '?' : *s;
  }
  m.text[m.length] = '\0';
}

bool usage_error(const char* a, const char* quoted = nullptr, const char* b = "") {
  Message m{};
  add(m, "kaltomod: ");
  add(m, a);
  if (quoted) {
    add(m, "'");
    add(m, quoted, true);
    add(m, "'");
  }
  add(m, b);
  add(m, "\nTry 'kaltomod --help'.\n");
  report_error(m.text, 0);
  return false;
}

bool set_command(CommandLine& line, Command command) {
  if (line.command != Command::kInteractive && line.command != command) {
    Message m{};
    add(m, name_of(line.command));
    add(m, " and ");
    add(m, name_of(command));
    add(m, " cannot be used together");
    return usage_error(m.text);
  }
  line.command = command;
  return true;
}

}  // namespace

bool parse_command_line(int argc, char** argv, CommandLine& line) {
  line = CommandLine{};
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (options_end || arg[0] != '-' || arg[1] == '\0') {
      if (!line.directory) line.directory = arg;  // further ones are ignored
      continue;
    }
    if (std::strcmp(arg, "--") == 0) {
      options_end = true;
      continue;
    }
    const char* equals = std::strchr(arg, '=');
    std::size_t name_length = equals ? static_cast<std::size_t>(equals - arg) : std::strlen(arg);
    const Option* option = nullptr;
    for (const Option& o : kOptions)
      if (std::strlen(o.name) == name_length && std::strncmp(o.name, arg, name_length) == 0)
        option = &o;
    if (!option) return usage_error("unrecognized option ", arg);
    const char* value = nullptr;
    if (option->takes_value) {
      if (equals) {
        value = equals + 1;
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        return usage_error("option ", option->name, " requires an argument");
      }
    } else if (equals && !option->optional_value) {
      return usage_error("option ", option->name, " doesn't allow an argument");
    }
    // --help and --version act where they stand, as they always have.
    if (option->command == Command::kHelp || option->command == Command::kVersion) {
      line.command = option->command;
      return true;
    }
    if (option->command != Command::kInteractive) {
      if (!set_command(line, option->command)) return false;
      if (option->command == Command::kApply) line.apply = value;
    } else if (std::strcmp(option->name, "--printer") == 0) {
      line.printer = value;
    } else if (option->optional_value) {
      line.select = equals ? equals + 1 : "";
    } else {
      line.dry_run = true;
    }
  }
  if (line.printer && line.command != Command::kShow && line.command != Command::kTestPage)
    return usage_error("--printer goes with --show or --test-page only");
  if (line.dry_run && line.command != Command::kApply)
    return usage_error("--dry-run goes with --apply only");
  if (line.select && (line.command != Command::kTestPage || !line.printer))
    return usage_error("--select goes with --test-page --printer SET only");
  PrinterSet set;
  if (line.printer && !load_printer_set(line.printer, set))
    return usage_error("unknown printer set ", line.printer, " (kaltomod --presets lists them)");
  PrinterSetup setup;
  char problem[120];
  if (line.select && !find_printer_setup(set, line.select, setup, problem, sizeof problem))
    return usage_error(problem);
  return true;
}
