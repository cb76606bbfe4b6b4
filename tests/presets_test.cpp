// The built-in presets: the rules every printer set keeps, the graphics
// sets' codes, and each set's codes against independent sources: the
// reference tables of tests/data/preset_reference.txt, and Python's codecs
// where they are installed.
#include "presets/presets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/terminal_memory.h"
#include "data_section.h"
#include "font_names.h"
#include "reports/table_export.h"
#include "tables/codes.h"
#include "tables/font_table.h"

namespace {

// The 29 letters as Unicode, written out here rather than taken from the
// program, for asking the codecs.
const std::map<int, unsigned> kLetterUnicode = {
    {0x81, 0xE5}, {0x82, 0xC5}, {0x83, 0xE7}, {0x84, 0xC7}, {0x85, 0xE6}, {0x86, 0xC6},
    {0x87, 0xFF}, {0x88, 0xD1}, {0x89, 0xE1}, {0x8B, 0xE9}, {0x8C, 0xED}, {0x8E, 0xF3},
    {0x8F, 0xFA}, {0x90, 0xE4}, {0x91, 0xEB}, {0x92, 0xEF}, {0x93, 0xF6}, {0x94, 0xFC},
    {0x95, 0xE2}, {0x96, 0xEA}, {0x97, 0xEE}, {0x98, 0xF4}, {0x99, 0xFB}, {0x9A, 0xE0},
    {0x9B, 0xE8}, {0x9C, 0xEC}, {0x9D, 0xF2}, {0x9E, 0xF9}, {0x9F, 0xF1},
};

std::string hex2(unsigned v) {
  char t[8];
  std::snprintf(t, sizeof t, "%02X", v);
  return t;
}

// A code point as UTF-8, worked out here.
std::string utf8_text(unsigned u) {
  std::string s;
  if (u < 0x80) {
    s += static_cast<char>(u);
  } else if (u < 0x800) {
    s += static_cast<char>(0xC0 | u >> 6);
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | u >> 12);
    s += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  }
  return s;
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::stringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The built-in printer presets, from the program's own list, and with
// them their aliases, each a set of its own.
std::vector<std::string> built_in_printer_sets(bool aliases) {
  std::vector<std::string> names;
  for (int i = 0; i < kPresetCount; ++i) {
    if (!preset_is_printer_set(kPresetData[i])) continue;
    names.push_back(kPresetData[i].name);
    if (aliases)
      for (const std::string& alias : words_of(kPresetData[i].also)) names.push_back(alias);
  }
  return names;
}

TableEdits edits_of(const char* name) {
  TableEdits edits{};
  const PresetData* preset = find_preset(name);
  EXPECT_NE(preset, nullptr) << name;
  if (preset) {
    EXPECT_TRUE(preset_edits(*preset, edits)) << name;
  }
  return edits;
}

int code_of(const TableEdits& e, int host) { return e.printer[host - 0x20]; }

// The nearest ASCII letter: the first letter of the font table's name.
int stand_in(int host) { return font_name(host)[0]; }

// Every file of presets/ is a built-in preset and every built-in preset
// has its file.
TEST(Presets, EveryBuiltInPresetReadsAndIsListed) {
  std::set<std::string> files, built_in;
  for (const auto& entry : std::filesystem::directory_iterator(PRESETS_DIR))
    if (entry.path().extension() == ".txt") files.insert(entry.path().stem().string());
  for (int i = 0; i < kPresetCount; ++i) EXPECT_TRUE(built_in.insert(kPresetData[i].name).second) << kPresetData[i].name;
  EXPECT_EQ(built_in, files);
  for (int i = 0; i < kPresetCount; ++i) {
    TableEdits edits;
    EXPECT_TRUE(preset_edits(kPresetData[i], edits)) << kPresetData[i].name;
    EXPECT_EQ(find_preset(kPresetData[i].name), &kPresetData[i]);
  }
}

// README.md's list of the presets names each built-in preset and alias,
// and no other.
TEST(Presets, TheReadmesListIsTheBuiltInPresets) {
  std::ifstream in(README_MD, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string readme = text.str();
  std::size_t at = readme.find("The presets (`presets/*.txt`, built into the program) are ");
  ASSERT_NE(at, std::string::npos);
  std::string list = readme.substr(at, readme.find("\n\n", at) - at);
  std::set<std::string> listed, built_in;
  for (std::size_t open = 0; (open = list.find('`', open)) != std::string::npos;) {
    std::size_t close = list.find('`', open + 1);
    ASSERT_NE(close, std::string::npos);
    std::string word = list.substr(open + 1, close - open - 1);
    if (!word.empty() && std::islower(static_cast<unsigned char>(word[0])) &&
        word.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") == std::string::npos)
      listed.insert(word);
    open = close + 1;
  }
  for (int i = 0; i < kPresetCount; ++i) {
    built_in.insert(kPresetData[i].name);
    for (const std::string& alias : words_of(kPresetData[i].also)) built_in.insert(alias);
  }
  EXPECT_EQ(listed, built_in);
}

TEST(Presets, AliasesNameTheSameSet) {
  for (const char* alias : {"cp850", "cp858", "cp865"})
    EXPECT_EQ(find_preset(alias), find_preset("cp437")) << alias;
  EXPECT_EQ(find_preset("cp1252"), find_preset("latin1"));
  for (const char* none : {"", "cp43", "CP437", "epson", "also:", "gives"})
    EXPECT_EQ(find_preset(none), nullptr) << none;
  PrinterSet set;
  EXPECT_FALSE(load_printer_set("graphics-ibm", set));
  EXPECT_TRUE(load_printer_set("cp865", set));
}

TEST(Presets, ANameWithinTwoEditsOfAPresetIsOffered) {
  struct Case {
    const char* typed;
    bool printer_sets_only;
    const char* offered;  // null: none
  };
  const Case cases[] = {
      {"epson-germny", false, "epson-germany"},     // one left out
      {"epson-gremany", false, "epson-germany"},    // two changed
      {"epsngermny", false, nullptr},               // three left out
      {"epson-germanyyyy", false, nullptr},         // three put in
      {"cp85", false, "cp850"},                     // aliases count, the first of equals
      {"cp866", true, "cp865"},
      {"CP437", false, "cp437"},
      {"latin2", true, "latin1"},
      {"graphics-ibn", false, "graphics-ibm"},
      {"graphics-ibn", true, nullptr},              // no printer set
      {"roman", true, "roman8"},
      // A country alone is its Epson national set: exactly, or a letter off
      // in a name of five letters or more; a short word is no country.
      {"germany", false, "epson-germany"},
      {"germany", true, "epson-germany"},
      {"uk", true, "epson-uk"},
      {"denmark", false, "epson-denmark1"},
      {"germny", false, "epson-germany"},
      {"latin-america", true, "epson-latin-america"},
      {"uj", false, nullptr},
      {"xx", false, nullptr},
      {"spin", false, nullptr},
      {"", false, nullptr},
      {"x", false, nullptr},
      {"a/very/long/path/to/a/table/file/that/is/not/there.map", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const char* offered = nearest_preset(c.typed, c.printer_sets_only);
    if (!c.offered) {
      EXPECT_EQ(offered, nullptr) << offered;
    } else {
      ASSERT_NE(offered, nullptr);
      EXPECT_STREQ(offered, c.offered);
    }
  }
  // A long one is far from every name, however its count of edits wraps.
  for (std::size_t extra : {254u, 256u, 1000u})
    EXPECT_EQ(nearest_preset(("cp437" + std::string(extra, 'x')).c_str(), false), nullptr) << extra;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// --presets NAME against presets/NAME.txt: the same lines before the first
// entry, then the same entries, each with the --export comment (the file
// may say more after it, behind a colon).
TEST(Presets, APrintedPresetKeepsItsFilesHeaderAndEntries) {
  for (int i = 0; i < kPresetCount; ++i) {
    const PresetData& preset = kPresetData[i];
    SCOPED_TRACE(preset.name);
    std::ifstream in(std::string(PRESETS_DIR) + "/" + preset.name + ".txt", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream file;
    file << in.rdbuf();
    memory_terminal_reset("");
    reset_console();
    print_preset(preset);
    flush_output();
    std::vector<std::string> want = lines_of(file.str()), got = lines_of(memory_terminal_output());
    // What the set prints and its commands, after the entries, are the
    // build's: comment lines that are not printed.
    std::size_t entries_end = want.size();
    while (entries_end > 0 && want[entries_end - 1].rfind("printer ", 0) != 0 &&
           want[entries_end - 1].rfind("graphics ", 0) != 0) {
      --entries_end;
      EXPECT_EQ(want[entries_end].rfind("#", 0), 0u) << want[entries_end];
    }
    want.resize(entries_end);
    ASSERT_EQ(got.size(), want.size());
    bool in_header = true;
    for (std::size_t k = 0; k < want.size(); ++k) {
      in_header = in_header && want[k].rfind("printer ", 0) != 0 && want[k].rfind("graphics ", 0) != 0;
      if (in_header || want[k] == got[k]) {
        EXPECT_EQ(got[k], want[k]) << "line " << k + 1;
      } else {
        EXPECT_EQ(want[k].rfind(got[k] + ": ", 0), 0u) << "line " << k + 1 << ": " << got[k];
      }
    }
  }
  memory_terminal_reset("");
  reset_console();
}

TEST(Presets, PrinterSetsKeepThePresetRules) {
  for (const std::string& name : built_in_printer_sets(false)) {
    SCOPED_TRACE(name);
    TableEdits e = edits_of(name.c_str());
    for (int g = 0; g < 10; ++g) EXPECT_FALSE(e.graphics_given[g]);
    for (int host = 0x20; host <= 0x9F; ++host)
      EXPECT_EQ(e.printer_given[host - 0x20], host_has_character(host)) << std::hex << host;
    std::map<int, int> letter_at;  // printer code -> letter, stand-ins aside
    for (int host = 0x81; host <= 0x9F; ++host) {
      if (!host_is_letter(host)) continue;
      int code = code_of(e, host);
      if (code == stand_in(host)) continue;
      EXPECT_TRUE(code >= 0x80 || !std::isalnum(code)) << std::hex << host << " " << code;
      EXPECT_EQ(letter_at.count(code), 0u) << "two letters at " << std::hex << code;
      letter_at[code] = host;
    }
    for (int host = 0x20; host <= 0x7E; ++host)
      EXPECT_EQ(code_of(e, host), letter_at.count(host) ? 0 : host) << std::hex << host;
  }
}

TEST(Presets, GraphicsSetsHoldTheChosenCodes) {
  TableEdits ibm = edits_of("graphics-ibm"), ascii = edits_of("graphics-ascii");
  const int ibm_codes[] = {0xC0, 0xD9, 0xDA, 0xBF, 0xC4, 0xB3, 0xDA, 0xC0, 0xFE, 0xB3};
  const char ascii_codes[] = "++++-|++*|";
  for (int item = 0; item < 10; ++item) {
    EXPECT_TRUE(ibm.graphics_given[item] && ascii.graphics_given[item]);
    EXPECT_EQ(ibm.graphics[item], ibm_codes[item]) << item;
    EXPECT_EQ(ascii.graphics[item], ascii_codes[item]) << item;
  }
  for (int i = 0; i < 128; ++i) EXPECT_FALSE(ibm.printer_given[i] || ascii.printer_given[i]);
}

std::string slug(std::string set) {
  for (char& c : set) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (auto [from, to] : {std::pair{" ii", "2"}, std::pair{" i", "1"}, std::pair{" ", "-"}})
    for (std::size_t at; (at = set.find(from)) != std::string::npos;) set.replace(at, std::strlen(from), to);
  return "epson-" + set;
}


// A table of the reference file: its heading and rows, each split into its
// columns (set apart by two or more spaces).
struct Table {
  std::vector<std::string> heading;
  std::vector<std::vector<std::string>> rows;
};

std::vector<std::string> columns_of(const std::string& line) {
  std::vector<std::string> columns;
  std::size_t at = line.find_first_not_of(' ');
  while (at != std::string::npos) {
    std::size_t end = line.find("  ", at);
    columns.push_back(line.substr(at, end == std::string::npos ? end : end - at));
    at = end == std::string::npos ? end : line.find_first_not_of(' ', end);
  }
  return columns;
}

Table reference_table(const std::string& name) {
  Table table;
  for (const std::string& line : data_section(PRESETS_REFERENCE, name)) {
    if (table.heading.empty())
      table.heading = columns_of(line);
    else
      table.rows.push_back(columns_of(line));
  }
  EXPECT_FALSE(table.rows.empty()) << "no table [" << name << "] in " << PRESETS_REFERENCE;
  return table;
}

int hex_of(const std::string& text) { return static_cast<int>(std::stoul(text, nullptr, 16)); }

// The reference's row for a built-in 8-bit printer set or alias: "cp850
// CP437  cp850", its column of the letters' codes and its codec; empty
// where there is none.
std::vector<std::string> eight_bit_row(const std::string& name) {
  for (const auto& row : reference_table("8-bit printer sets by name").rows)
    if (row.at(0) == name) return row;
  return {};
}

// The row of a built-in Epson national set in a reference table whose
// second column names the set ("2   Germany ..."); empty where there is none.
std::vector<std::string> national_row(const std::string& table, const std::string& name) {
  for (const auto& row : reference_table(table).rows)
    if (row.size() > 1 && slug(row[1]) == name) return row;
  return {};
}

// The codes the reference tables give a printer set's 29 letters: the
// 8-bit sets' column, or the letters an Epson national set has (the
// others sent as stand-ins); empty where they give none.
std::map<int, int> reference_letters(const std::string& name) {
  std::map<int, int> letters;
  if (std::vector<std::string> by_name = eight_bit_row(name); !by_name.empty()) {
    const Table table = reference_table("8-bit printer sets");
    auto column = std::find(table.heading.begin(), table.heading.end(), by_name.at(1));
    EXPECT_NE(column, table.heading.end()) << by_name.at(1);
    if (column == table.heading.end()) return letters;
    for (const auto& row : table.rows)
      letters[hex_of(row.at(0))] = hex_of(row.at(static_cast<std::size_t>(column - table.heading.begin())));
    return letters;
  }
  // "2   Germany         90=7B 93=7C 94=7D"
  std::vector<std::string> row = national_row("Epson national sets", name);
  if (row.empty()) return letters;
  for (int host = kFirstHostCode; host <= kLastHostCode; ++host)
    if (host_is_letter(host)) letters[host] = stand_in(host);
  for (const std::string& w : words_of(row.at(2)))
    if (w.size() == 5 && w[2] == '=') letters[hex_of(w.substr(0, 2))] = hex_of(w.substr(3));
  return letters;
}

TEST(Presets, TheReferencesLettersAreTheProgramsLetters) {
  std::vector<int> hosts;
  for (const auto& row : reference_table("8-bit printer sets").rows) {
    ASSERT_EQ(row.size(), 5u) << row[0];
    hosts.push_back(hex_of(row[0]));
  }
  std::vector<int> letters;
  for (int host = kFirstHostCode; host <= kLastHostCode; ++host)
    if (host_is_letter(host)) letters.push_back(host);
  EXPECT_EQ(hosts, letters);
}

// Each built-in printer preset and alias, from the program's own list,
// sends each letter where its reference rows say; one without rows fails.
TEST(Presets, EveryPrinterSetSendsItsLettersAsTheReferenceTablesSay) {
  for (const std::string& name : built_in_printer_sets(true)) {
    SCOPED_TRACE(name);
    std::map<int, int> letters = reference_letters(name);
    ASSERT_FALSE(letters.empty()) << name << " has no reference rows in " << PRESETS_REFERENCE;
    TableEdits e = edits_of(name.c_str());
    for (const auto& [host, code] : letters) EXPECT_EQ(code_of(e, host), code) << std::hex << host;
  }
}

// What Python's codec gives for the 29 letters, as hexadecimal codes;
// empty where Python is not there.
std::vector<int> python_codes(const std::string& codec) {
  std::string command = "python3 -c \"import sys; print(' '.join(chr(int(u, 16)).encode(sys.argv[1]).hex()"
                        " for u in sys.argv[2:]))\" " + codec;
  for (const auto& [host, unicode] : kLetterUnicode) {
    char u[8];
    std::snprintf(u, sizeof u, " %X", unicode);
    command += u;
  }
  command += " 2>/dev/null";
  std::vector<int> codes;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return codes;
  unsigned code;
  while (std::fscanf(p, "%x", &code) == 1) codes.push_back(static_cast<int>(code));
  pclose(p);
  return codes;
}

TEST(Presets, EightBitSetsAgreeWithPythonsCodecs) {
  for (const auto& row : reference_table("8-bit printer sets by name").rows) {
    ASSERT_EQ(row.size(), 3u) << row[0];
    SCOPED_TRACE(row[0]);
    std::vector<int> expected = python_codes(row[2]);
    if (expected.empty()) GTEST_SKIP() << "python3 with its codecs is not installed: cannot check";
    ASSERT_EQ(expected.size(), kLetterUnicode.size());
    TableEdits e = edits_of(row[0].c_str());
    std::size_t i = 0;
    for (const auto& [host, unicode] : kLetterUnicode)
      EXPECT_EQ(code_of(e, host), expected[i++]) << std::hex << host;
  }
}

TEST(Presets, EpsonSetsGiveUpTheASCIICharactersTheReferenceSays) {
  // "France, Germany   @ [ \ ] { | } ~": what each set gives up prints as
  // something else, never as the ASCII character, whether a letter stands
  // there or not. Every built-in national set is in the table.
  std::set<std::string> listed;
  for (const auto& row : reference_table("ASCII characters each set gives up").rows) {
    ASSERT_EQ(row.size(), 2u) << row[0];
    std::stringstream list(row[0]);
    for (std::string set; std::getline(list, set, ',');) {
      set.erase(0, set.find_first_not_of(' '));
      PrinterSet printer;
      ASSERT_TRUE(load_printer_set(slug(set).c_str(), printer)) << set;
      listed.insert(slug(set));
      for (const std::string& c : words_of(row[1])) {
        if (c == "none") break;
        Printed p = printed_at(printer, static_cast<std::uint8_t>(c[0]));
        EXPECT_FALSE(p.kind == PrintedKind::kChar && p.host_code == c[0]) << set << " " << c;
      }
    }
  }
  for (const std::string& name : built_in_printer_sets(true))
    if (!national_row("Epson national sets", name).empty()) {
      EXPECT_EQ(listed.count(name), 1u) << name;
    }
}

// The code point of a UTF-8 character (one to three bytes).
unsigned unicode_of(const std::string& c) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(c[i]); };
  if (c.size() == 1) return byte(0);
  if (c.size() == 2) return (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
  return (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
}

// Every code of a set against what it should print there: a code point,
// kPrintsControl or kPrintsNothing.
void expect_prints(const char* name, const std::vector<unsigned>& expected) {
  SCOPED_TRACE(name);
  PrinterSet set;
  ASSERT_TRUE(load_printer_set(name, set));
  EXPECT_STREQ(set.name, name);
  ASSERT_EQ(expected.size(), 256u);
  EXPECT_EQ(printed_at(set, 0).kind, PrintedKind::kNothing) << "00 is no code at all";
  for (int code = 1; code < 256; ++code) {
    Printed p = printed_at(set, static_cast<std::uint8_t>(code));
    SCOPED_TRACE("at " + hex2(code));
    ASSERT_NE(p.name, nullptr);
    EXPECT_STRNE(p.name, "other");
    if (expected[code] == kPrintsNothing) {
      EXPECT_EQ(p.kind, PrintedKind::kNothing);
      EXPECT_STREQ(p.name, "nothing");
    } else if (expected[code] == kPrintsControl) {
      EXPECT_EQ(p.kind, PrintedKind::kControl);
      EXPECT_STREQ(p.name, "control");
    } else {
      EXPECT_EQ(p.kind, PrintedKind::kChar);
      EXPECT_EQ(p.unicode, expected[code]);
      EXPECT_EQ(std::string(p.utf8), utf8_text(expected[code]));
      // The host's own characters keep their font table names.
      int host = 0;
      for (int h = 0x20; h <= 0x9F; ++h)
        if (host_has_character(h) && (h < 0x80 ? static_cast<unsigned>(h) : kLetterUnicode.at(h)) == expected[code])
          host = h;
      EXPECT_EQ(p.host_code, host);
      if (host) {
        EXPECT_STREQ(p.name, font_name(host));
      }
    }
  }
}

// Python's decoding of every byte 00-FF in each codec, as the tests expect
// it: "c" a control code, "n" undefined, else the code point in hex.
std::vector<std::vector<unsigned>> python_decoded(const std::vector<std::string>& codecs) {
  std::string command =
      "python3 -c '\nimport sys\nfor c in sys.argv[1:]:\n out = []\n for i in range(256):\n"
      "  try: u = ord(bytes([i]).decode(c))\n  except UnicodeDecodeError: out.append(\"n\"); continue\n"
      "  out.append(\"c\" if u < 0x20 or 0x7F <= u < 0xA0 else \"%x\" % u)\n print(\" \".join(out))\n'";
  for (const std::string& codec : codecs) command += " " + codec;
  command += " 2>/dev/null";
  std::vector<std::vector<unsigned>> tables;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return tables;
  char word[16];
  std::vector<unsigned> table;
  while (std::fscanf(p, "%15s", word) == 1) {
    std::string w = word;
    table.push_back(w == "n" ? kPrintsNothing : w == "c" ? kPrintsControl : static_cast<unsigned>(std::stoul(w, nullptr, 16)));
    if (table.size() == 256) tables.push_back(std::move(table)), table.clear();
  }
  pclose(p);
  return tables;
}

// What each built-in printer preset and alias prints at every code: an
// Epson national set what the reference shows at the twelve positions,
// ASCII at the rest of 20-7E, control codes below and at 7F, nothing above
// 7F; an 8-bit set what its codec decodes (where Python is installed).
// One with neither fails.
TEST(Presets, EveryPrinterSetPrintsWhatItsReferenceSaysAtEveryCode) {
  const Table twelve = reference_table("What each set prints at the twelve positions");
  ASSERT_EQ(twelve.heading.size(), 14u);
  std::vector<std::string> names, codecs;
  for (const std::string& name : built_in_printer_sets(true)) {
    SCOPED_TRACE(name);
    if (std::vector<std::string> row = national_row("What each set prints at the twelve positions", name); !row.empty()) {
      ASSERT_EQ(row.size(), 14u) << row[0];
      std::vector<unsigned> expected(256, kPrintsNothing);
      for (unsigned code = 0; code < 0x80; ++code) expected[code] = code >= 0x20 && code < 0x7F ? code : kPrintsControl;
      for (std::size_t i = 2; i < row.size(); ++i) expected[hex_of(twelve.heading[i])] = unicode_of(row[i]);
      expect_prints(name.c_str(), expected);
    } else if (std::vector<std::string> by_name = eight_bit_row(name); by_name.size() == 3) {
      names.push_back(name);
      codecs.push_back(by_name[2]);
    } else {
      ADD_FAILURE() << "no reference says what " << name << " prints, in " << PRESETS_REFERENCE;
    }
  }
  std::vector<std::vector<unsigned>> decoded = python_decoded(codecs);
  if (decoded.empty()) GTEST_SKIP() << "python3 with its codecs is not installed: cannot check";
  ASSERT_EQ(decoded.size(), codecs.size());
  for (std::size_t i = 0; i < names.size(); ++i) expect_prints(names[i].c_str(), decoded[i]);
  // The aliases print their own code pages, not their preset's.
  PrinterSet cp437, cp850;
  ASSERT_TRUE(load_printer_set("cp437", cp437) && load_printer_set("cp850", cp850));
  EXPECT_EQ(cp437.preset, cp850.preset);
  EXPECT_EQ(printed_at(cp437, 0x9B).unicode, 0xA2u);  // cent
  EXPECT_EQ(printed_at(cp850, 0x9B).unicode, 0xF8u);  // o-slash
}

// Code page 437's code of each character it has, 80 to FF, the first and
// last included, and the host's letters as code page 437's glyphs on a UTF-8
// screen (written out here, not taken from the program).
TEST(Presets, CodePage437CodesAndTheHostsGlyphs) {
  const PrintedSet* cp437 = find_printed_set("cp437");
  ASSERT_NE(cp437, nullptr);
  for (int code = 0x80; code <= 0xFF; ++code)
    EXPECT_EQ(cp437_code(printed_unicode(*cp437, static_cast<std::uint8_t>(code))), code) << std::hex << code;
  EXPECT_EQ(cp437_code(0x00C7), 0x80);  // C-cedilla
  EXPECT_EQ(cp437_code(0x00A0), 0xFF);  // no-break space
  EXPECT_EQ(cp437_code(0x00A4), 0);     // currency: not in code page 437
  EXPECT_EQ(cp437_code('A'), 'A');
  for (const auto& [host, unicode] : kLetterUnicode) EXPECT_EQ(host_char_utf8(host), utf8_text(unicode)) << std::hex << host;
}

// What a set prints that is one of KALTO III's own characters is named as
// the font table's line for that host code names it, in every set; the font
// table itself gives each line's name.
TEST(Presets, KaltoIIIsOwnCharactersHaveTheFontTablesNames) {
  for (int host = 0x20; host <= 0x9F; ++host) EXPECT_STREQ(font_name(host), kFontNames[host - 0x20]) << host;
  for (const std::string& name : built_in_printer_sets(true)) {
    SCOPED_TRACE(name);
    PrinterSet set;
    ASSERT_TRUE(load_printer_set(name.c_str(), set));
    bool ascii_a = false;
    for (int code = 1; code < 256; ++code) {
      Printed p = printed_at(set, static_cast<std::uint8_t>(code));
      if (p.kind != PrintedKind::kChar || p.host_code == 0) continue;
      SCOPED_TRACE("at " + hex2(code));
      ASSERT_TRUE(host_has_character(p.host_code));
      EXPECT_STREQ(p.name, kFontNames[p.host_code - 0x20]);
      ascii_a = ascii_a || (code == 'A' && p.host_code == 'A');
    }
    EXPECT_TRUE(ascii_a);
  }
}

// The names of everything the sets print: plain ASCII of at most 12
// columns, each naming one character, the letters and box drawings as
// Python's Unicode names say.
TEST(Presets, EveryCharacterASetPrintsHasANameOfItsOwn) {
  std::map<std::string, unsigned> unicode_of_name;
  for (const std::string& name : built_in_printer_sets(true)) {
    PrinterSet set;
    ASSERT_TRUE(load_printer_set(name.c_str(), set)) << name;
    for (int code = 1; code < 256; ++code) {
      Printed p = printed_at(set, static_cast<std::uint8_t>(code));
      if (p.kind != PrintedKind::kChar) continue;
      std::string n = p.name ? p.name : "";
      SCOPED_TRACE(name + " at " + hex2(code) + ": " + n);
      EXPECT_TRUE(!n.empty() && n.size() <= 12);
      for (char c : n) EXPECT_TRUE(c >= 0x20 && c < 0x7F);
      auto [at, added] = unicode_of_name.emplace(n, p.unicode);
      EXPECT_EQ(at->second, p.unicode) << "one name for two characters";
    }
  }
  std::string command = "python3 -c 'import sys, unicodedata\nfor u in sys.argv[1:]: print(unicodedata.name(chr(int(u, 16))))'";
  std::vector<std::pair<std::string, unsigned>> named(unicode_of_name.begin(), unicode_of_name.end());
  for (const auto& [name, unicode] : named) command += " " + hex2(unicode);
  std::vector<std::string> unicode_names;
  if (FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
    char line[200];
    while (std::fgets(line, sizeof line, p)) unicode_names.push_back(std::string(line, std::strcspn(line, "\n")));
    pclose(p);
  }
  if (unicode_names.empty()) GTEST_SKIP() << "python3 is not installed: cannot check the names";
  ASSERT_EQ(unicode_names.size(), named.size());
  const std::map<std::string, std::string> accents = {
      {"grave", "GRAVE"}, {"acute", "ACUTE"},   {"circumfl", "CIRCUMFLEX"}, {"tilde", "TILDE"},
      {"umlaut", "DIAERESIS"}, {"ring", "RING ABOVE"}, {"cedilla", "CEDILLA"}, {"slash", "STROKE"},
      {"caron", "CARON"}};
  int letters = 0, boxes = 0;
  for (std::size_t i = 0; i < named.size(); ++i) {
    const std::string& name = named[i].first;
    const std::string& unicode_name = unicode_names[i];
    SCOPED_TRACE(name + ": " + unicode_name);
    std::size_t dash = name.find('-');
    if (dash == 1 && accents.count(name.substr(2))) {
      ++letters;
      bool capital = name[0] >= 'A' && name[0] <= 'Z';
      EXPECT_EQ(unicode_name, std::string("LATIN ") + (capital ? "CAPITAL" : "SMALL") + " LETTER " +
                                  static_cast<char>(std::toupper(name[0])) + " WITH " + accents.at(name.substr(2)));
    } else if (name.rfind("box ", 0) == 0) {
      ++boxes;
      // "BOX DRAWINGS DOWN SINGLE AND RIGHT DOUBLE" is "box dR": the lines
      // that leave it, capital where double.
      std::string words = unicode_name.substr(std::strlen("BOX DRAWINGS "));
      for (auto [from, to] : {std::pair{"HORIZONTAL", "LEFT RIGHT"}, std::pair{"VERTICAL", "UP DOWN"}})
        for (std::size_t at; (at = words.find(from)) != std::string::npos;) words.replace(at, std::strlen(from), to);
      const std::map<std::string, char> arm_of = {{"UP", 'u'}, {"DOWN", 'd'}, {"LEFT", 'l'}, {"RIGHT", 'r'}};
      std::map<char, bool> is_double;
      std::string pending;
      bool all_double = false;
      std::vector<std::string> w = words_of(words);
      for (std::size_t k = 0; k < w.size(); ++k) {
        if (k == 0 && (w[k] == "LIGHT" || w[k] == "DOUBLE")) {
          all_double = w[k] == "DOUBLE";
        } else if (w[k] == "SINGLE" || w[k] == "DOUBLE") {
          for (char arm : pending) is_double[arm] = w[k] == "DOUBLE";
          pending.clear();
        } else if (w[k] != "AND") {
          ASSERT_TRUE(arm_of.count(w[k])) << w[k];
          pending += arm_of.at(w[k]);
        }
      }
      for (char arm : pending) is_double[arm] = all_double;
      std::string want;
      for (char arm : std::string("udlr"))
        if (is_double.count(arm)) want += is_double[arm] ? static_cast<char>(std::toupper(arm)) : arm;
      EXPECT_EQ(name, "box " + want);
    }
  }
  EXPECT_EQ(letters, 27 + 33);  // the host's but ae and AE, and the 8-bit sets' others
  EXPECT_EQ(boxes, 40);
}

TEST(Presets, PrinterCommandsNameBuiltInPresets) {
  // "roman8   HP PCL   ESC ( 8 U   (1B 28 38 55)": the presets column starts
  // with a preset's name, or a family of them ("epson-*").
  // A family stands for the presets of the reference's Epson national
  // sets, each of them built in.
  const Table table = reference_table("Printer commands that select a set");
  for (const auto& row : table.rows) {
    ASSERT_EQ(row.size(), 4u) << row[0];
    std::string name = words_of(row[0])[0];
    if (name.back() == '*') {
      name.pop_back();
      EXPECT_EQ(name, "epson-") << row[0];
      for (const auto& set : reference_table("Epson national sets").rows)
        EXPECT_NE(find_preset(slug(set[1]).c_str()), nullptr) << set[1];
    } else {
      EXPECT_NE(find_preset(name.c_str()), nullptr) << row[0];
    }
  }
}

TEST(Presets, PrinterCommandsAreTheReferenceTablesAndNoOthers) {
  // "roman8   HP PCL   ESC ( 8 U   (1B 28 38 55)"; "epson-* (national set
  // n)   Epson ESC/P   ESC @ ESC R n   (1B 40 1B 52 n)".
  std::map<std::pair<std::string, PrinterFamily>, std::vector<int>> expected;
  for (const auto& row : reference_table("Printer commands that select a set").rows) {
    ASSERT_EQ(row.size(), 4u) << row[0];
    PrinterFamily family = row[1].rfind("Epson", 0) == 0 ? PrinterFamily::kEpson : PrinterFamily::kPcl;
    ASSERT_TRUE(family == PrinterFamily::kEpson || row[1].rfind("HP PCL", 0) == 0) << row[1];
    // The bytes in parentheses.
    std::vector<int> command;
    ASSERT_TRUE(std::isxdigit(static_cast<unsigned char>(row[3][1])) && row[3][3] == ' ') << row[3];
    std::string bytes = row[3].substr(1, row[3].find(')') - 1);
    for (const std::string& b : words_of(bytes)) command.push_back(b == "n" ? -1 : hex_of(b));
    std::string name = words_of(row[0])[0];
    if (name != "epson-*") {
      expected[{name, family}] = command;
      continue;
    }
    for (const auto& set : reference_table("Epson national sets").rows) {
      std::vector<int> with_n = command;
      std::replace(with_n.begin(), with_n.end(), -1, std::stoi(set[0]));
      expected[{slug(set[1]), family}] = with_n;
    }
  }
  // ESC/P2's code page tables: "cp850    03  00".
  for (const auto& row : reference_table("Epson ESC/P2 code page tables").rows) {
    ASSERT_EQ(row.size(), 3u) << row[0];
    expected[{row[0], PrinterFamily::kEpson}] = {0x1B, '@', 0x1B, '(', 't', 3, 0, 1, hex_of(row[1]), hex_of(row[2]),
                                                 0x1B, 't', 1, 0x1B, '6'};
  }
  // Each row names a built-in set: none is left unchecked.
  std::vector<std::string> built_in = built_in_printer_sets(true);
  for (const auto& [key, bytes] : expected)
    EXPECT_NE(std::find(built_in.begin(), built_in.end(), key.first), built_in.end()) << key.first;
  for (const std::string& name : built_in) {
    const PrintedSet* set = find_printed_set(name.c_str());
    ASSERT_NE(set, nullptr) << name;
    for (PrinterFamily family : {PrinterFamily::kEpson, PrinterFamily::kPcl}) {
      PrinterCommand command = printer_command(*set, family);
      std::vector<int> got(command.bytes, command.bytes + command.length);
      auto want = expected.find({name, family});
      EXPECT_EQ(got, want == expected.end() ? std::vector<int>{} : want->second)
          << name << (family == PrinterFamily::kEpson ? " epson" : " pcl");
      // The reset, where there is one, is the command's first bytes: the
      // test page sends it before its own words.
      EXPECT_EQ(command.reset, got.size() >= 2 && got[0] == 0x1B && got[1] == '@' ? 2 : 0) << name;
    }
    // --select alone takes the family of a set's only command, and PCL for
    // latin1, made for PCL printers; cp437 and cp850, which printers of
    // both families print and select, it does not choose.
    PrinterFamily own;
    bool both = name == "cp437" || name == "cp850";
    EXPECT_EQ(own_family(*set, own), !both) << name;
    if (!both) {
      EXPECT_NE(printer_command(*set, own).length, 0) << name;
      bool epson = expected.count({name, PrinterFamily::kEpson}) > 0, pcl = expected.count({name, PrinterFamily::kPcl}) > 0;
      EXPECT_EQ(own, pcl ? PrinterFamily::kPcl : PrinterFamily::kEpson) << name;
      EXPECT_TRUE(epson || pcl) << name;
    }
  }
}

// "# select alone:" picks either family where both have a command, and
// without it the user must say which.
TEST(Presets, SelectAloneTakesTheFamilyTheFileNames) {
  PrintedSet both = *find_printed_set("cp437");  // an Epson and a PCL command
  PrinterFamily family;
  EXPECT_FALSE(own_family(both, family));
  for (auto [alone, want] : {std::pair{kAloneEpson, PrinterFamily::kEpson}, std::pair{kAlonePcl, PrinterFamily::kPcl}}) {
    both.alone = alone;
    ASSERT_TRUE(own_family(both, family));
    EXPECT_EQ(family, want);
  }
}

// What a printer set's codes print on DOSBox-X's emulated printer, which
// knows no PCL: the set --select=epson (or none) leaves it in.
std::string dosbox_x_prints(const std::string& name) {
  const Table table = reference_table("DOSBox-X's emulated printer");
  std::vector<std::string> filled = words_of(table.rows.at(0).at(1)), taken = words_of(table.rows.at(1).at(1));
  const PrintedSet* set = find_printed_set(name.c_str());
  PrinterCommand command = printer_command(*set, PrinterFamily::kEpson);
  if (command.length == 5 && command.bytes[3] == 'R') {
    std::string n = std::to_string(command.bytes[4]);
    return std::find(filled.begin(), filled.end(), n) != filled.end() ? name : "epson-usa";
  }
  if (command.length == 15) {
    std::string d2 = std::to_string(command.bytes[8]);
    if (std::find(taken.begin(), taken.end(), d2) != taken.end()) return name;
  }
  return "cp437";  // DOS's code page, at reset
}

TEST(Presets, EachPrinterPresetSaysWhatItPrintsOnDosboxXsPrinter) {
  // Its own letters there when it sends some letters and every letter it
  // sends as no stand-in prints as itself, its aliases selected too; USA's
  // characters where DOSBox-X has not its national set; and where it has no
  // letters or they do not print, the note names cp437, which prints all
  // 29 there.
  const Table table = reference_table("DOSBox-X's emulated printer");
  std::vector<std::string> filled = words_of(table.rows.at(0).at(1)), ordinal = words_of(table.rows.at(2).at(1));
  ASSERT_EQ(table.rows.at(2).at(0), "5B as º in sets");
  for (const std::string& name : built_in_printer_sets(false)) {
    SCOPED_TRACE(name);
    const PresetData* preset = find_preset(name.c_str());
    std::vector<std::string> names = {name};
    for (const std::string& alias : words_of(preset->also)) names.push_back(alias);
    TableEdits edits = edits_of(name.c_str());
    int sent = 0, wrong = 0;
    for (const std::string& as : names) {
      PrinterSet there;
      ASSERT_TRUE(load_printer_set(dosbox_x_prints(as).c_str(), there));
      for (int host = 0x81; host <= 0x9F; ++host) {
        auto code = static_cast<std::uint8_t>(code_of(edits, host));
        if (!host_is_letter(host) || is_stand_in(host, code)) continue;
        ++sent;
        if (printed_at(there, code).host_code != host) ++wrong;
      }
    }
    bool usa = dosbox_x_prints(name) == "epson-usa" && std::string(name) != "epson-usa";
    const char* note = dosbox_x_note(*preset);
    ASSERT_NE(note, nullptr);
    std::string text = note;
    EXPECT_EQ(text.rfind("on DOSBox-X's printer: ", 0), 0u) << text;
    EXPECT_EQ(text.find("its own letters") != std::string::npos, sent > 0 && wrong == 0) << text;
    EXPECT_EQ(text.find("USA's characters") != std::string::npos, usa) << text;
    EXPECT_EQ(text.find("which have no letters") != std::string::npos, sent == 0 && !usa) << text;
    EXPECT_EQ(text.find("cp437") != std::string::npos, sent == 0 || wrong > 0) << text;
    // Where DOSBox-X takes its own ESC/P2 table (the PC437 one for cp437),
    // --select=epson gives its letters whatever code page DOS has loaded;
    // a printer without ESC/P2 may print the command's "(t".
    PrinterCommand command = printer_command(*find_printed_set(name.c_str()), PrinterFamily::kEpson);
    bool table_taken = command.length == 15 && dosbox_x_prints(name) == name;
    EXPECT_EQ(text.find("--select=epson") != std::string::npos && text.find("whatever it has") != std::string::npos &&
                  text.find("code page 437 loaded") != std::string::npos,
              table_taken)
        << text;
    EXPECT_EQ(text.find("a printer without ESC/P2 may print that command's (t") != std::string::npos, table_taken) << text;
    // DOSBox-X prints the ring at 5B of the sets it fills as U+00BA.
    const PrintedSet* prints = find_printed_set(name.c_str());
    PrinterCommand national = printer_command(*prints, PrinterFamily::kEpson);
    std::string n = national.length == 5 ? std::to_string(national.bytes[4]) : "";
    bool ring = !n.empty() && std::count(filled.begin(), filled.end(), n) && std::count(ordinal.begin(), ordinal.end(), n);
    if (ring) {
      EXPECT_EQ(printed_unicode(*prints, 0x5B), 0xB0u) << "the degree sign, as Epson's tables show it";
    }
    EXPECT_EQ(text.find("(5B as the masculine ordinal, not the degree sign)") != std::string::npos, ring) << text;
  }
  EXPECT_EQ(dosbox_x_note(*find_preset("graphics-ibm")), nullptr);
}

TEST(Presets, GraphicsSetsAgreeWithTheReferenceTable) {
  // Columns: item, meaning, CP437 single ("DA or C2"), CP437 double, plain ASCII.
  const Table table = reference_table("Screen graphics items in IBM code page 437");
  ASSERT_EQ(table.rows.size(), static_cast<std::size_t>(kGraphicsItems));
  TableEdits ibm = edits_of("graphics-ibm"), ascii = edits_of("graphics-ascii");
  for (const auto& row : table.rows) {
    ASSERT_EQ(row.size(), 5u) << row[0];
    int item = std::stoi(row[0]);
    ASSERT_TRUE(item >= 0 && item < kGraphicsItems) << row[0];
    bool among = false;
    for (std::string choice : words_of(row[2])) {
      if (choice.back() == ',') choice.pop_back();
      if (choice != "or" && hex_of(choice) == ibm.graphics[item]) among = true;
    }
    EXPECT_TRUE(among) << "graphics-ibm item " << item << ": " << std::hex << int(ibm.graphics[item]);
    ASSERT_EQ(row[4].size(), 1u);
    EXPECT_EQ(ascii.graphics[item], static_cast<unsigned char>(row[4][0])) << item;
  }
}

}  // namespace
