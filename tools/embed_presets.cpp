// embed_presets OUTPUT.cpp PRESET.txt...: compiles the built-in presets into
// a C++ source of compact tables (presets/preset_data.h): per preset its
// name, the header lines the program reads and the entries with masks of
// those given, so that the program carries no text to parse (the DOS build
// has 64 KiB for everything). The entries are read by the program's own
// table text reader, with its messages. The first bad line fails the build,
// named as FILE:LINE:, and nothing is written. Run by the build on the
// build machine, a cross build's included.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "driver/table_text.h"
#include "presets/preset_data.h"

namespace {

// What a printer set prints at each code (kPrintsControl, kPrintsNothing or
// a code point) and its commands, from its preset's "prints" and "select"
// lines.
struct Printed {
  std::string name;
  std::uint16_t prints[256];
  std::vector<std::uint8_t> command[2];  // Epson, PCL: reset count, then the bytes; empty: none
  std::uint8_t alone = 0;                // kAloneEpson, kAlonePcl
};

struct Preset {
  std::string name;
  std::string description;  // as C string literals
  std::string also;
  std::string header;         // the lines before the first entry, a code each (preset_data.h)
  TableEdits edits;
  std::vector<Printed> printed;  // a printer preset's own set, then each alias's
  bool printer = false;          // a printer set, not a graphics set
  std::string manual, text;  // how the lists name it ("# manual:", "# README.txt:"); empty: by its names
};

// The header lines of all presets but those made again from their fields,
// each once.
std::vector<std::string> pool;

// The first bad line of a file: its number (0: none) and what is wrong.
struct Bad {
  unsigned line = 0;
  std::string what;
};

bool read_file(const char* path, std::string& text) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  bool ok = !std::ferror(f);
  return std::fclose(f) == 0 && ok;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string trimmed(const std::string& s) {
  std::size_t start = 0, end = s.size();
  while (start < end && is_blank(s[start])) ++start;
  while (end > start && is_blank(s[end - 1])) --end;
  return s.substr(start, end - start);
}

bool starts_with(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// The line of text at at, without its LF or CR LF; at moves past it.
std::string next_line(const std::string& text, std::size_t& at) {
  std::size_t nl = text.find('\n', at);
  if (nl == std::string::npos) nl = text.size();
  std::string line = text.substr(at, nl - at);
  at = nl + 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string c_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool is_entry(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  for (const char* word : {"printer", "graphics"}) {
    std::size_t n = std::strlen(word);
    if (line.compare(i, n, word) == 0 &&
        (i + n == line.size() || line[i + n] == ' ' || line[i + n] == '\t'))
      return true;
  }
  return false;
}

// A header line's code: the first made again from the fields, the others
// their place in the pool.
bool header_code(const std::string& line, unsigned number, Preset& preset) {
  int code;
  if (number == 1) {
    code = kHeaderTitle;
  } else {
    std::size_t i = 0;
    while (i < pool.size() && pool[i] != line) ++i;
    if (i == pool.size()) pool.push_back(line);
    code = kHeaderPooled + static_cast<int>(i);
    if (code > 255) return false;
  }
  char escape[8];
  (void)std::snprintf(escape, sizeof escape, "\\x%x", static_cast<unsigned>(code));
  preset.header += escape;
  return true;
}

// The header lines: the first names the preset and says what it is for;
// "# also:" counts where it first appears.
Bad read_header(const std::string& text, Preset& preset) {
  const std::string first = "# " + preset.name + ": ";
  bool have_also = false, in_header = true;
  std::size_t at = 0;
  for (unsigned number = 1; at < text.size(); ++number) {
    std::string line = next_line(text, at);
    if (number == 1) {
      if (!starts_with(line, first))
        return {1, "the first line must be '" + first + "what the preset is for'"};
      preset.description = c_string(line.substr(first.size()));
    } else if (!have_also && starts_with(line, "# also:")) {
      preset.also = trimmed(line.substr(std::strlen("# also:")));
      have_also = true;
    }
    // What comes before the first entry is printed by --presets NAME.
    if (in_header && is_entry(line)) in_header = false;
    if (in_header && !header_code(line, number, preset))
      return {number, "more header lines in all presets than the program holds"};
  }
  if (text.empty()) return {1, "the first line must be '" + first + "what the preset is for'"};
  return {};
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end;
  }
  return out;
}

// "a, b" and LAST "c".
std::string joined(const std::vector<std::string>& items, const char* last) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 < items.size() ? ", " : last;
    out += items[i];
  }
  return out;
}

// One character of UTF-8, as the whole token; 0 where it is none.
unsigned one_character(const std::string& t) {
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(t[i]); };
  if (t.size() == 1 && b(0) > 0x20 && b(0) < 0x7F) return b(0);
  if (t.size() == 2 && (b(0) & 0xE0) == 0xC0 && (b(1) & 0xC0) == 0x80) return (b(0) & 0x1Fu) << 6 | (b(1) & 0x3Fu);
  if (t.size() == 3 && (b(0) & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80)
    return (b(0) & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
  return 0;
}

// What a token of a "prints" line says is printed; false for none.
bool printed_value(const std::string& t, std::uint16_t& value) {
  if (t == "control") {
    value = kPrintsControl;
    return true;
  }
  if (t == "nothing") {
    value = kPrintsNothing;
    return true;
  }
  unsigned u = one_character(t);
  if (!u && t.size() == 6 && t.compare(0, 2, "U+") == 0 &&
      t.find_first_not_of("0123456789ABCDEF", 2) == std::string::npos)
    u = static_cast<unsigned>(std::stoul(t.substr(2), nullptr, 16));
  if (u < 0x20 || u >= kPrintsNothing || (u >= 0xD800 && u < 0xE000)) return false;
  value = static_cast<std::uint16_t>(u);
  return true;
}

// A command as the printer manuals write it ("ESC ( 1 0 U", "ESC R 2"),
// the test page's own form: after ESC its name as characters up to a
// letter or "@", then its parameters as numbers. "RESET | COMMAND" puts
// the reset, sent before the page's words, first.
bool command_bytes(const std::string& text, std::vector<std::uint8_t>& out) {
  std::size_t bar = text.find('|');
  const std::string pieces[2] = {bar == std::string::npos ? "" : text.substr(0, bar),
                                 bar == std::string::npos ? text : text.substr(bar + 1)};
  std::vector<std::uint8_t> bytes;
  std::size_t reset_length = 0;
  for (const std::string& piece : pieces) {
    bool name = false;
    for (const std::string& t : words(piece)) {
      if (t == "ESC") {
        bytes.push_back(0x1B);
        name = true;
      } else if (name && t.size() == 1 && t[0] > 0x20 && t[0] < 0x7F) {
        bytes.push_back(static_cast<std::uint8_t>(t[0]));
        name = !(t[0] == '@' || ((t[0] | 0x20) >= 'a' && (t[0] | 0x20) <= 'z'));
      } else if (!name && !t.empty() && t.size() <= 3 && t.find_first_not_of("0123456789") == std::string::npos &&
                 std::stoi(t) < 256) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(t)));
      } else {
        return false;
      }
    }
    if (&piece == &pieces[0]) reset_length = bytes.size();
  }
  if (bytes.size() == reset_length || bytes.size() > kCommandLongest) return false;
  out.assign(1, static_cast<std::uint8_t>(reset_length));
  out.insert(out.end(), bytes.begin(), bytes.end());
  return true;
}

// The lines after the entries that say what a printer preset and each of
// its aliases print and how a printer is told: "# [ALIAS ]prints CODE: ...",
// "# [ALIAS ]select epson|pcl: COMMAND", "# [ALIAS ]select alone: FAMILY".
Bad read_printed(const std::string& text, Preset& preset) {
  bool& printer = preset.printer;
  for (bool given : preset.edits.printer_given) printer = printer || given;
  std::vector<std::string> names = {preset.name};
  for (const std::string& alias : words(preset.also)) names.push_back(alias);
  if (printer)
    for (const std::string& n : names) {
      Printed p;
      p.name = n;
      for (int code = 0; code < 256; ++code)
        p.prints[code] = code < 0x20 || code == 0x7F ? kPrintsControl : code < 0x7F ? static_cast<std::uint16_t>(code) : kPrintsNothing;
      preset.printed.push_back(p);
    }
  bool in_header = true;
  std::size_t at = 0;
  for (unsigned number = 1; at < text.size(); ++number) {
    std::string line = next_line(text, at);
    if (is_entry(line)) in_header = false;
    if (!starts_with(line, "# ")) continue;
    std::string order;  // the build's own (cmake/presets.cmake), read here only where it stands
    for (auto [key, field] : {std::pair{"# manual: ", &preset.manual}, std::pair{"# README.txt: ", &preset.text},
                              std::pair{"# order: ", &order}}) {
      if (!starts_with(line, key)) continue;
      if (in_header) return {number, std::string("a line '") + key + "...' before the entries"};
      *field = line.substr(std::strlen(key));
    }
    std::vector<std::string> w = words(line.substr(2));
    std::size_t first = 0;
    Printed* set = preset.printed.empty() ? nullptr : &preset.printed[0];
    for (Printed& p : preset.printed)
      if (w.size() > 1 && p.name == w[0] && &p != &preset.printed[0]) set = &p, first = 1;
    if (w.size() <= first + 1 || (w[first] != "prints" && w[first] != "select")) continue;
    if (in_header) return {number, "a line of what the set prints or its commands before the entries"};
    if (!set) return {number, "what a set prints, in a preset that is no printer set"};
    std::string key = w[first + 1];
    std::size_t colon = line.find(": ");
    if (key.empty() || key.back() != ':' || colon == std::string::npos) return {number, "no ':' after '" + w[first] + " ...'"};
    key.pop_back();
    std::string rest = line.substr(colon + 2);
    if (w[first] == "prints") {
      unsigned code = 0;
      if (key.size() != 2 || key.find_first_not_of("0123456789ABCDEF") != std::string::npos ||
          (code = static_cast<unsigned>(std::stoul(key, nullptr, 16))) < 0x20)
        return {number, "bad code '" + key + "': 20 to FF"};
      for (const std::string& t : words(rest)) {
        std::uint16_t value;
        if (code == 0x7F || code > 0xFF) return {number, "a code past 7E or FF: 7F is a control code"};
        if (!printed_value(t, value)) return {number, "bad character '" + t + "': one character, U+XXXX, control or nothing"};
        set->prints[code++] = value;
      }
    } else if (key == "alone") {
      if (rest != "epson" && rest != "pcl") return {number, "select alone: epson or pcl"};
      set->alone = rest == "epson" ? kAloneEpson : kAlonePcl;
    } else if (key == "epson" || key == "pcl") {
      if (!command_bytes(rest, set->command[key == "epson" ? 0 : 1]))
        return {number, "bad command '" + rest + "': ESC and its characters, then numbers 0-255, at most 15 bytes"};
    } else {
      return {number, "select epson, pcl or alone, not '" + key + "'"};
    }
  }
  // Without a line of its own, a preset is listed by its name and aliases.
  std::string own = "{names}";
  if (!preset.also.empty()) own += " (also " + joined(words(preset.also), ", ") + ")";
  for (std::string* field : {&preset.manual, &preset.text})
    if (field->empty()) *field = own;
  return {};
}

// The file's name without directory and extension.
std::string preset_name(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.substr(0, name.find('.'));
}

bool read_preset(const char* path, Preset& preset) {
  std::string text;
  if (!read_file(path, text)) {
    std::perror(path);
    return false;
  }
  preset.name = preset_name(path);
  Bad bad = read_header(text, preset);
  TableTextError error{};
  if (!parse_table_text(text.data(), text.size(), preset.edits, error) &&
      (bad.line == 0 || error.line < bad.line)) {
    bad = {error.line, error.what};
    if (error.after) {
      bad.what.append(1, '\'').append(error.token, error.token_length);
      bad.what.append(error.token_cut ? "...'" : "'").append(error.after);
    }
  }
  if (bad.line == 0) bad = read_printed(text, preset);
  if (bad.line == 0) return true;
  (void)std::fprintf(stderr, "%s:%u: %s\n", path, bad.line, bad.what.c_str());
  return false;
}

// The printer mask (bit i%8 of byte i/8 for entry i), then the values as
// pairs of entry and value: a printer entry only where its value is not
// its host code, each graphics item given as 80+item.
void write_preset(std::string& arrays, std::string& table, const Preset& p, int index) {
  char number[32];
  std::string changes, mask;
  int count = 0;
  for (int byte = 0; byte < kPrinterEntries / 8; ++byte) {
    unsigned bits = 0;
    for (int bit = 0; bit < 8; ++bit) {
      int i = byte * 8 + bit;
      if (!p.edits.printer_given[i]) continue;
      bits |= 1U << bit;
      if (p.edits.printer[i] == kFirstHostCode + i) continue;
      (void)std::snprintf(number, sizeof number, "0x%x,", static_cast<unsigned>(i * 256 + p.edits.printer[i]));
      changes += number;
      ++count;
    }
    (void)std::snprintf(number, sizeof number, "%u,", bits);
    mask += number;
  }
  for (int i = 0; i < kGraphicsItems; ++i) {
    if (!p.edits.graphics_given[i]) continue;
    (void)std::snprintf(number, sizeof number, "0x%x,", static_cast<unsigned>((0x80 + i) * 256 + p.edits.graphics[i]));
    changes += number;
    ++count;
  }
  std::string id = std::to_string(index);
  arrays += "const std::uint16_t kChanges" + id + "[] = {" + changes + "0};  // 0: never empty\n";
  table += "    {\"" + p.name + "\", " + p.description + ", " + c_string(p.also) + ", kChanges" + id + ", " + std::to_string(count) + ",\n     {" + mask + "}, \"" + p.header +
           "\"},\n";
}

// What the printer sets print, each as a table of 80-FF shared with the
// sets whose table it is (kNoHigh: nothing there) and the codes where it
// differs from that and from ASCII, three bytes each (code, code point's
// low and high byte); their commands as length, reset count and bytes.
struct PrintedTables {
  std::vector<std::vector<std::uint16_t>> high;
  std::string patches, commands, sets;
  unsigned patch_count = 0, command_bytes = 0;
};

std::string decimal(unsigned n) { return std::to_string(n) + ","; }

std::string hex(unsigned n) {
  char text[16];
  (void)std::snprintf(text, sizeof text, "0x%x,", n);
  return text;
}

unsigned differences(const std::vector<std::uint16_t>& a, const std::uint16_t* b) {
  unsigned n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
  return n;
}

// A set's command: its place in the command bytes, or kNoCommand.
unsigned add_command(PrintedTables& t, const std::vector<std::uint8_t>& command) {
  if (command.empty()) return kNoCommand;
  unsigned at = t.command_bytes;
  t.commands += decimal(static_cast<unsigned>(command.size() - 1));
  for (std::uint8_t b : command) t.commands += hex(b);
  t.command_bytes += static_cast<unsigned>(command.size() + 1);
  return at;
}

bool add_printed(PrintedTables& t, const Printed& p) {
  std::vector<std::uint16_t> own(p.prints + 0x80, p.prints + 0x100);
  // The shared table with the fewest differences, or a new one where the
  // differences would take more room than a table.
  unsigned high = kNoHigh, best = 0;
  for (unsigned code = 0x80; code < 0x100; ++code) best += p.prints[code] != kPrintsNothing ? 1 : 0;
  for (std::size_t i = 0; i < t.high.size(); ++i) {
    unsigned d = differences(t.high[i], own.data());
    if (d < best) best = d, high = static_cast<unsigned>(i);
  }
  if (std::size_t{best} * 3 > own.size() * 2) {
    t.high.push_back(own);
    high = static_cast<unsigned>(t.high.size() - 1);
  }
  if (high != kNoHigh && high >= 255) return false;
  unsigned first = t.patch_count, count = 0;
  for (unsigned code = 0x20; code < 0x100; ++code) {
    std::uint16_t base = code < 0x7F ? static_cast<std::uint16_t>(code) : code == 0x7F ? kPrintsControl
                         : high == kNoHigh ? kPrintsNothing : t.high[high][code - 0x80];
    if (p.prints[code] == base) continue;
    t.patches += hex(code) + hex(p.prints[code] & 0xFFu) + hex(p.prints[code] >> 8u);
    ++count;
  }
  if (count > 255) return false;
  t.patch_count += count;
  unsigned epson = add_command(t, p.command[0]), pcl = add_command(t, p.command[1]);
  if (t.command_bytes >= kNoCommand) return false;
  t.sets += "    {\"" + p.name + "\", " + std::to_string(high) + ", " + std::to_string(count) + ", " + std::to_string(first) +
            ", " + std::to_string(epson) + ", " + std::to_string(pcl) + ", " + std::to_string(p.alone) + "},\n";
  return true;
}

// Writes the text to the file, leaving a file that already holds it as it is
// (no rebuild of what depends on it).
bool write_if_different(const char* path, const std::string& text) {
  std::string old;
  if (read_file(path, old) && old == text) return true;
  std::FILE* f = std::fopen(path, "wb");
  if (!f) {
    std::perror(path);
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !ok) {
    std::perror(path);
    (void)std::remove(path);
    return false;
  }
  return true;
}

// The lists of the presets in the manual and the Windows README.txt: each
// preset as its "# manual:" or "# README.txt:" line says ({names} its name,
// or those of the presets after it with the same line: "a, b and c";
// {list}: "a, b, c"; {count}: how many, in words), the items "a, b, and c".
std::string count_word(std::size_t n) {
  const char* const names[] = {"no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
                               "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen",
                               "eighteen", "nineteen", "twenty"};
  return n < sizeof names / sizeof names[0] ? names[n] : std::to_string(n);
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
}

std::string preset_list(const std::vector<Preset>& presets, bool manual) {
  std::vector<std::string> items;
  for (std::size_t i = 0; i < presets.size();) {
    if (manual && !presets[i].printer) {
      ++i;
      continue;
    }
    const std::string& form = manual ? presets[i].manual : presets[i].text;
    std::vector<std::string> names = {presets[i].name};
    for (++i; form != "{names}" && i < presets.size() && (manual ? presets[i].manual : presets[i].text) == form; ++i)
      names.push_back(presets[i].name);
    std::string item = form;
    replace_all(item, "{names}", joined(names, " and "));
    replace_all(item, "{list}", joined(names, ", "));
    replace_all(item, "{count}", count_word(names.size()));
    items.push_back(item);
  }
  return joined(items, items.size() > 2 ? ", and " : " and ");
}

// Words filled into lines of at most kListColumns; a name of a preset or
// alias, in the manual, on a line of its own in bold (".BR name ," before
// what follows it).
constexpr std::size_t kListColumns = 75;
std::string filled(const std::string& text, const std::vector<Preset>& presets, bool manual) {
  std::vector<std::string> names;
  for (const Preset& p : presets) {
    names.push_back(p.name);
    for (const std::string& alias : words(p.also)) names.push_back(alias);
  }
  std::string out, line;
  auto end_line = [&] {
    if (!line.empty()) out += line + "\n";
    line.clear();
  };
  for (const std::string& word : words(text)) {
    std::size_t end = word.find_last_not_of(",.;:)") + 1;
    std::string name = word.substr(0, end);
    if (manual && std::find(names.begin(), names.end(), name) != names.end()) {
      end_line();
      replace_all(name, "-", "\\-");
      out += (end < word.size() ? ".BR " + name + " " + word.substr(end) : ".B " + name) + "\n";
      continue;
    }
    if (!line.empty() && line.size() + 1 + word.size() > kListColumns) end_line();
    line += (line.empty() ? "" : " ") + word;
  }
  end_line();
  return out;
}

// --list manual|text TEMPLATE OUTPUT PRESET.txt...: the template with its
// marker line made the list: in the manual the line ".\" the printer sets,
// from presets/" becomes the printer sets; in a text the line that holds
// "{presets}" is filled with every preset in its place.
int write_list(int argc, char** argv) {
  bool manual = std::strcmp(argv[2], "manual") == 0;
  std::vector<Preset> presets;
  for (int i = 5; i < argc; ++i) {
    presets.emplace_back();
    if (!read_preset(argv[i], presets.back())) return 1;
  }
  std::string text;
  if (!read_file(argv[3], text)) {
    std::perror(argv[3]);
    return 1;
  }
  const std::string marker = manual ? ".\\\" the printer sets, from presets/" : "{presets}";
  std::size_t at = text.find(marker);
  if (at == std::string::npos) {
    (void)std::fprintf(stderr, "%s: no line '%s'\n", argv[3], marker.c_str());
    return 1;
  }
  std::size_t start = text.rfind('\n', at) + 1, end = text.find('\n', at);  // rfind: npos + 1 is 0
  std::string line = text.substr(start, end - start);
  std::string list = preset_list(presets, manual) + (manual ? "." : "");
  if (manual) {
    line = filled(list, presets, true);
  } else {
    replace_all(line, marker, list);
    line = filled(line, presets, false);
  }
  line.pop_back();
  text.replace(start, end - start, line);
  return write_if_different(argv[4], text) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::strcmp(argv[1], "--list") == 0 &&
      (std::strcmp(argv[2], "manual") == 0 || std::strcmp(argv[2], "text") == 0))
    return write_list(argc, argv);
  if (argc < 2) {
    (void)std::fprintf(stderr, "usage: embed_presets OUTPUT.cpp PRESET.txt...\n"
                               "       embed_presets --list manual|text TEMPLATE OUTPUT PRESET.txt...\n");
    return 2;
  }
  std::string arrays, table;
  PrintedTables printed;
  unsigned printed_sets = 0;
  for (int i = 2; i < argc; ++i) {
    Preset preset{};
    if (!read_preset(argv[i], preset)) return 1;
    write_preset(arrays, table, preset, i - 2);
    for (const Printed& p : preset.printed) {
      if (!add_printed(printed, p)) {
        (void)std::fprintf(stderr, "%s: more printer sets than the program's tables hold\n", argv[i]);
        return 1;
      }
      ++printed_sets;
    }
  }
  std::string body = "// Written by tools/embed_presets.cpp from presets/: do not edit.\n"
                     "#include \"presets/preset_data.h\"\n\nnamespace {\n" +
                     arrays + "}  // namespace\n\nconst PresetData kPresetData[] = {\n" + table +
                     "};\nconst int kPresetCount = " + std::to_string(argc - 2) + ";\n" +
                     "const char* const kPresetHeaderLines[] = {\n";
  for (const std::string& line : pool) body += "    " + c_string(line) + ",\n";
  body += "    nullptr};\n";
  body += "\nconst std::uint16_t kPrintedHigh[][128] = {\n";
  for (const auto& high : printed.high) {
    body += "    {";
    for (std::uint16_t u : high) body += hex(u);
    body += "},\n";
  }
  body += std::string(printed.high.empty() ? "    {}" : "") + "};\nconst std::uint8_t kPrintedPatches[] = {" + printed.patches + "0};\n" +
          "const std::uint8_t kPrinterCommands[] = {" + printed.commands + "0};\n" +
          "const PrintedSet kPrintedSets[] = {\n" + printed.sets + "    {nullptr, 0, 0, 0, 0, 0, 0}};\n" +
          "const int kPrintedSetCount = " + std::to_string(printed_sets) + ";\n";
  return write_if_different(argv[1], body) ? 0 : 1;
}
