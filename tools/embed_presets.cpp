// embed_presets OUTPUT.cpp PRESET.txt...: compiles the built-in presets into
// a C++ source of compact tables (presets/preset_data.h): per preset its
// name, the header lines the program reads and the entries with masks of
// those given, so that the program carries no text to parse (the DOS build
// has 64 KiB for everything). The entries are read by the program's own
// table text reader, with its messages. The first bad line fails the build,
// named as FILE:LINE:, and nothing is written. Run by the build on the
// build machine, a cross build's included.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/table_text.h"
#include "presets/preset_data.h"

namespace {

struct Preset {
  std::string name;
  std::string description;  // as C string literals
  std::string also;
  std::string header;         // the lines before the first entry, a code each (preset_data.h)
  TableEdits edits;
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
    std::size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(at, nl - at);
    at = nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    (void)std::fprintf(stderr, "usage: embed_presets OUTPUT.cpp PRESET.txt...\n");
    return 2;
  }
  std::string arrays, table;
  for (int i = 2; i < argc; ++i) {
    Preset preset{};
    if (!read_preset(argv[i], preset)) return 1;
    write_preset(arrays, table, preset, i - 2);
  }
  std::string body = "// Written by tools/embed_presets.cpp from presets/: do not edit.\n"
                     "#include \"presets/preset_data.h\"\n\nnamespace {\n" +
                     arrays + "}  // namespace\n\nconst PresetData kPresetData[] = {\n" + table +
                     "};\nconst int kPresetCount = " + std::to_string(argc - 2) + ";\n" +
                     "const char* const kPresetHeaderLines[] = {\n";
  for (const std::string& line : pool) body += "    " + c_string(line) + ",\n";
  body += "    nullptr};\n";
  return write_if_different(argv[1], body) ? 0 : 1;
}
