#include "app/command_line.h"

#include <cstring>

#include "console/console.h"
#include "presets/presets.h"

namespace {

// kOptional: a value only after "=", as GNU takes an optional one.
enum class Value { kNone, kRequired, kOptional };

// slot is null exactly where value is kNone. The parser relies on that: once an option has a
// value, it writes through slot without checking it.
struct Option {
  const char* name;
  Command command;  // kInteractive: a modifier, not a command
  Value value;
  const char* CommandLine::*slot;  // where the value goes
};

const Option kOptions[] = {
    {"--show", Command::kShow, Value::kNone, nullptr},
    {"--export", Command::kExport, Value::kNone, nullptr},
    {"--apply", Command::kApply, Value::kRequired, &CommandLine::apply},
    {"--presets", Command::kPresets, Value::kOptional, &CommandLine::preset},
    {"--test-page", Command::kTestPage, Value::kNone, nullptr},
    {"--test-screen", Command::kTestScreen, Value::kNone, nullptr},
    {"--help", Command::kHelp, Value::kNone, nullptr},
    {"--version", Command::kVersion, Value::kNone, nullptr},
    {"--printer", Command::kInteractive, Value::kRequired, &CommandLine::printer},
    {"--dry-run", Command::kInteractive, Value::kNone, nullptr},
    {"--select", Command::kInteractive, Value::kOptional, &CommandLine::select},
    {"--output", Command::kInteractive, Value::kRequired, &CommandLine::output},
};

// The commands whose standard output --output may take: those that write
// a table file, a report or a page (--presets only with a preset's name).
bool writes_output(const CommandLine& line) {
  switch (line.command) {
    case Command::kShow:
    case Command::kExport:
    case Command::kTestPage:
    case Command::kTestScreen:
      return true;
    case Command::kPresets:
      return line.preset != nullptr;
    default:
      return false;
  }
}

// Meant for real commands only: kInteractive would find the first modifier in the table,
// "--printer". set_command calls it only after ruling that value out on both sides.
const char* name_of(Command command) {
  for (const Option& o : kOptions)
    if (o.command == command) return o.name;
  return "";
}

// A usage error's last lines: the nearest preset, if near, and where to
// look.
constexpr const char* kTryHelp = "Try 'kaltomod --help'.\n";

// "kaltomod: a'quoted'b", the quoted argument as text from outside.
bool usage_error(const char* a, const char* quoted = nullptr, const char* b = "",
                 const char* near = nullptr) {
  const char* quote = quoted ? "'" : "";
  if (near)
    say("kaltomod: %s%s%s%s%s\nkaltomod: did you mean %s? (kaltomod --presets lists the presets)\n%s",
        a, quote, quoted ? quoted : "", quote, b, near, kTryHelp);
  else say("kaltomod: %s%s%s%s%s\n%s", a, quote, quoted ? quoted : "", quote, b, kTryHelp);
  return false;
}

// What --select[=FAMILY] cannot send, FAMILY as text from outside.
bool select_error(const PrinterSet& set, const char* family, const PrinterSetup& setup) {
  static const char* const kHas[] = {"", " --select=epson", " --select=pcl", " --select=epson or --select=pcl"};
  const char* has = kHas[setup.has];
  switch (setup.problem) {
    case SetupProblem::kUnknownFamily:
      say("kaltomod: --select takes epson or pcl, not '%s'\n%s", family, kTryHelp);
      break;
    case SetupProblem::kBothFamilies:
      say("kaltomod: %s is printed by both families: say%s\n%s", set.name, has, kTryHelp);
      break;
    case SetupProblem::kNoFamilyCommand:
      say("kaltomod: --select=%s: no %s command selects %s; it has%s\n%s", family,
          printer_family_name(setup.family), set.name, has, kTryHelp);
      break;
    case SetupProblem::kNone:
      say("kaltomod: \n%s", kTryHelp);
      break;
  }
  return false;
}

// A name that should be a preset's (of a printer set, if asked) and is
// none: named with the nearest one, if any is near.
bool unknown_preset(const char* what, const char* name, bool printer_sets_only) {
  // With a near name the hint gets its own line from add_near_preset; without one the message
  // itself points to the list, so the reader sees one hint, not two.
  const char* near = nearest_preset(name, printer_sets_only);
  return usage_error(what, name, near ? "" : " (kaltomod --presets lists them)", near);
}

bool set_command(CommandLine& line, Command command) {
  if (line.command != Command::kInteractive && line.command != command) {
    say("kaltomod: %s and %s cannot be used together\n%s", name_of(line.command), name_of(command),
        kTryHelp);
    return false;
  }
  line.command = command;
  return true;
}

}  // namespace

void say_near_preset(const char* near) { say("kaltomod: did you mean %s? (kaltomod --presets lists the presets)\n", near); }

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
    if (option->value == Value::kNone) {
      if (equals) return usage_error("option ", option->name, " doesn't allow an argument");
    } else if (equals) {
      value = equals + 1;
    } else if (option->value == Value::kRequired) {
      if (i + 1 == argc) return usage_error("option ", option->name, " requires an argument");
      value = argv[++i];
    }
    // --presets' name may also be the plain argument, so a second --presets,
    // with or without "=", would drop a name given first without a word.
    if (option->command == Command::kPresets && line.command == Command::kPresets)
      return usage_error("option ", option->name, " may be given only once");
    if (option->slot == &CommandLine::select) {
      // With a family or without; "--select=" says none, as --select does.
      if (line.select) return usage_error("option ", option->name, " may be given only once");
      line.select = value ? value : "";
    } else if (value) {
      if (!value[0]) return usage_error("option ", option->name, " requires a non-empty argument");
      // A second value would drop the first without a word.
      if (line.*option->slot) return usage_error("option ", option->name, " may be given only once");
      line.*option->slot = value;
    }
    // --help and --version act where they stand, as they always have.
    if (option->command == Command::kHelp || option->command == Command::kVersion) {
      line.command = option->command;
      return true;
    }
    if (option->command != Command::kInteractive) {
      if (!set_command(line, option->command)) return false;
    } else if (!option->slot) {
      line.dry_run = true;  // the one modifier without a value
    }
  }
  if (line.printer && line.command != Command::kShow && line.command != Command::kTestPage)
    return usage_error("--printer goes with --show or --test-page only");
  if (line.dry_run && line.command != Command::kApply)
    return usage_error("--dry-run goes with --apply only");
  if (line.select && (line.command != Command::kTestPage || !line.printer))
    return usage_error("--select goes with --test-page --printer SET only");
  if (line.printer && !load_printer_set(line.printer, line.printer_set))
    return unknown_preset("unknown printer set ", line.printer, true);
  // --presets reads no driver: its plain argument is the preset's name.
  if (line.command == Command::kPresets && !line.preset) line.preset = line.directory;
  if (line.output && !writes_output(line))
    return usage_error(
        "--output goes with --show, --export, --presets PRESET, --test-page or --test-screen only");
  if (line.preset && !(line.preset_data = find_preset(line.preset)))
    return unknown_preset("unknown preset ", line.preset, false);
  // A script's unset variable gives "": a command would read the root's
  // driver then, which the interactive program's heading at least shows.
  if (line.directory && !line.directory[0] && line.command != Command::kInteractive &&
      line.command != Command::kPresets)
    return usage_error("an empty directory");
  if (line.select) {
    line.setup = find_printer_setup(line.printer_set, line.select);
    if (line.setup.problem != SetupProblem::kNone)
      return select_error(line.printer_set, line.select, line.setup);
  }
  return true;
}
