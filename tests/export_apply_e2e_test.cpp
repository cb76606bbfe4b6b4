// --export and --apply end to end: the table text written, read back in
// every encoding and applied, files compared byte for byte.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <iconv.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "command_runs.h"

namespace {

// ---------------------------------------------------------------- export and apply

TEST(ExportApply, AnExportAppliedToTheOriginalGivesItBackByteForByte) {
  for (const SampleDriver& source : {SampleDriver{}, odd_driver()}) {
    Driver d(source);
    RunResult exported = run({"--export", d.dir.path});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(std::count(exported.out.begin(), exported.out.end(), '\n'), 2 + 128 + 10);
    EXPECT_NE(exported.out.find("\nprinter 9B " + hex2(source.printer_map[0x7B]) + "   # e-grave\n"),
              std::string::npos);
    EXPECT_NE(exported.out.find("\nprinter 7F 7F   # no character\n"), std::string::npos);
    EXPECT_NE(exported.out.find("\ngraphics 8 " + hex2(source.graphics[8]) + "   # Bullet symbol\n"),
              std::string::npos);
    std::string file = d.table("export.txt", exported.out);
    // Change every entry, then apply the export.
    ASSERT_EQ(run({"--apply", "latin1", d.dir.path}).status, 0);
    ASSERT_EQ(run({"--apply", "graphics-ascii", d.dir.path}).status, 0);
    ASSERT_NE(d.now(), d.original);
    RunResult applied = run({"--apply", file, d.dir.path});
    EXPECT_EQ(applied.status, 0) << applied.err;
    EXPECT_EQ(d.now(), d.original);
  }
}

TEST(ExportApply, APartialFileChangesExactlyItsEntriesBytes) {
  Driver d;
  SampleDriver s;
  std::string file = d.table("part.txt", "# three entries\nprinter 90 84\nprinter 20 00\ngraphics 8 fe\n");
  RunResult r = run({"--apply", file, d.dir.path});
  ASSERT_EQ(r.status, 0) << r.err;
  Bytes want = d.original;
  want[s.printer_offset + 0x90 - 0x20] = 0x84;
  want[s.printer_offset + 0x20 - 0x20] = 0x00;
  want[s.graphics_offset + 8] = 0xFE;
  EXPECT_EQ(d.now(), want);
  EXPECT_EQ(r.out, "printer 20  20 -> 00  Space\n"
                   "printer 90  00 -> 84  a-umlaut\n"
                   "graphics 8  07 -> FE  Bullet symbol\n"
                   "Saved " + d.shown() + ".\n");
  EXPECT_EQ(r.err, "");
}

TEST(ExportApply, EqualsTheInteractiveEditorWhereItsRulesAgree) {
  // The editor hands 5C to 9B and takes it from 5C; the file says both.
  Driver by_apply, by_editor;
  std::string file = by_apply.table("edit.txt", "printer 9B 5C\nprinter 5C 00\ngraphics 4 CD\n");
  ASSERT_EQ(run({"--apply", file, by_apply.dir.path}).status, 0);
  RunOptions options;
  options.args = {by_editor.dir.path};
  options.input = std::string(kSampleEditKeys) + "B4CD\nQW";
  RunResult editor = run_kaltomod(options);
  ASSERT_EQ(editor.status, 0) << editor.err;
  EXPECT_EQ(by_apply.now(), by_editor.now());
  Bytes edited = sample_driver_edited();
  edited[SampleDriver{}.graphics_offset + 4] = 0xCD;
  EXPECT_EQ(by_apply.now(), edited);
}

TEST(ExportApply, PresetsSayWhatTheEditorsGridCannotShow) {
  Driver d;
  RunResult r = run({"--apply", "cp1252", "--dry-run", d.dir.path});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nprinter 87  00 -> FF  y-umlaut (not in the editor's grid)\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nprinter 90  00 -> E4  a-umlaut\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nThe editor's grid shows printer codes 20 to EF only: it cannot show 10 of "
                       "these.\nDry run: nothing written.\n"),
            std::string::npos) << r.out;
  EXPECT_EQ(d.now(), d.original);
  // A printer preset leaves 7F, 80, 8A, 8D and the graphics alone.
  SampleDriver s;
  s.printer_map[0x7F - 0x20] = 0x11;
  s.printer_map[0x80 - 0x20] = 0x12;
  s.printer_map[0x8A - 0x20] = 0x13;
  s.printer_map[0x8D - 0x20] = 0x14;
  Driver kept(s);
  ASSERT_EQ(run({"--apply", "roman8", kept.dir.path}).status, 0);
  Bytes now = kept.now();
  for (int host : {0x7F, 0x80, 0x8A, 0x8D})
    EXPECT_EQ(now[s.printer_offset + host - 0x20], kept.original[s.printer_offset + host - 0x20]);
  EXPECT_TRUE(std::equal(now.begin() + s.graphics_offset, now.begin() + s.graphics_offset + 10,
                         kept.original.begin() + s.graphics_offset));
}

TEST(ExportApply, EachBadLineIsReportedAndNothingWritten) {
  struct Case {
    std::string text;
    const char* where_what;
  };
  const Case cases[] = {
      {"printer 41 42\nprnter 41 42\n", ":2: unknown word 'prnter': not printer or graphics"},
      // A token quoted as the line holds it, its first 20 bytes; a NUL (in
      // UTF-16, the one text that may hold one) as '?'.
      {"printer 100000000000000000020 41\n", ":1: host code '10000000000000000002...' outside 20-9F"},
      {utf16(std::u16string(u"printer 4\0G 41\n", 15), true), ":1: bad hex number '4?G'"},
      {"# c\n\nprinter 4G 42\n", ":3: bad hex number '4G'"},
      {"printer 1F 41\n", ":1: host code '1F' outside 20-9F"},
      {"printer A0 41\n", ":1: host code 'A0' outside 20-9F"},
      {"graphics 10 41\n", ":1: item '10' outside 0-9"},
      {"printer 41 100\n", ":1: printer code '100' outside 00-FF"},
      {"graphics 3 -1\n", ":1: bad hex number '-1'"},
      {"printer 41 42\nprinter 41\n", ":2: printer needs a host code and a printer code"},
      {"graphics 1 2 3\n", ":1: more than an entry on the line"},
      // Lines that end in CR alone: one line, or nothing behind a comment.
      {"printer 41 42\rprinter 43 44\r", ":1: a CR without LF: lines must end in LF or CR LF"},
      {"# mine\rprinter 41 42\r", ":1: a CR without LF: lines must end in LF or CR LF"},
      // A last line that ends in CR alone, or with one more CR before its LF.
      {"printer 41 42\r", ":1: a CR without LF: lines must end in LF or CR LF"},
      {"printer 41 42\r\r\n", ":1: a CR without LF: lines must end in LF or CR LF"},
      {"printer 41 42\r\n\r", ":2: a CR without LF: lines must end in LF or CR LF"},
      // A comment's CR alone as the last byte of a piece read (512 bytes on
      // DOS, 4 KiB elsewhere) or of a piece decoded from UTF-16: the entry
      // after it stays on its bad line.
      {"#" + std::string(510, 'x') + "\rprinter 41 42\n", ":1: a CR without LF: lines must end in LF or CR LF"},
      {"#" + std::string(4094, 'x') + "\rprinter 41 42\n", ":1: a CR without LF: lines must end in LF or CR LF"},
      {utf16(widened("#" + std::string(57, 'x') + "\rprinter 41 42\n"), true),
       ":1: a CR without LF: lines must end in LF or CR LF"},
      // Broken UTF-16 in a token: each lone surrogate one U+FFFD.
      {utf16(u"printer 4" + std::u16string(1, 0xD800) + u"G 41\n", true), ":1: bad hex number '4\xEF\xBF\xBDG'"},
      {utf16(u"printer 4" + std::u16string(1, 0xDC00) + u"G 41\n", false), ":1: bad hex number '4\xEF\xBF\xBDG'"},
      {utf16(u"printer 4" + std::u16string{0xDC00, 0xDC01} + u" 41\n", true),
       ":1: bad hex number '4\xEF\xBF\xBD\xEF\xBF\xBD'"},
      {utf16(u"printer 4" + std::u16string{0xD800, 0xD801} + u"G 41\n", false),
       ":1: bad hex number '4\xEF\xBF\xBD\xEF\xBF\xBDG'"},
  };
  Driver d;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string file = d.table("bad.txt", c.text);
    Driver::State before = d.state();
    for (bool dry : {false, true}) {
      std::vector<std::string> args = {"--apply", file, d.dir.path};
      if (dry) args.push_back("--dry-run");
      RunResult r = run(args);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, file + c.where_what + "\n");
    }
    EXPECT_TRUE(d.state() == before);
  }
}

TEST(ExportApply, SeveralBadLinesAreEachReportedUpToTwenty) {
  Driver d;
  Driver::State before = d.state();
  std::string three = d.table("three.txt", "printer 41 42\nprnter 41 42\n# fine\nprinter 4G 42\n"
                                           "graphics 3 C4\ngraphics 10 41\nprinter 9B 5C\n");
  RunResult r = run({"--apply", three, d.dir.path});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, three + ":2: unknown word 'prnter': not printer or graphics\n" +
                   three + ":4: bad hex number '4G'\n" + three + ":6: item '10' outside 0-9\n");
  for (int count : {20, 21, 23}) {
    SCOPED_TRACE(count);
    std::string text, expected;
    for (int i = 1; i <= count; ++i) text += "printer 41 42\nbad " + std::to_string(i) + "\n";
    std::string file = d.table("many.txt", text);
    for (int i = 1; i <= count && i <= 20; ++i)
      expected += file + ":" + std::to_string(2 * i) + ": unknown word 'bad': not printer or graphics\n";
    if (count == 21) expected += file + ": and 1 more bad line\n";
    if (count == 23) expected += file + ": and 3 more bad lines\n";
    RunResult many = run({"--apply", file, "--dry-run", d.dir.path});
    EXPECT_EQ(many.status, 2);
    EXPECT_EQ(many.out, "");
    EXPECT_EQ(many.err, expected);
  }
  EXPECT_TRUE(d.state() == before);
}

TEST(ExportApply, ANameNearAPresetIsOfferedWithTheFileError) {
  Driver d;
  Driver::State before = d.state();
  const char* no_file = testing_dos_build() ? "File not found" : "No such file or directory";
  for (const auto& [typed, offered] : {std::pair{"epson-germny", "epson-germany"}, std::pair{"cp1253", "cp1252"},
                                       std::pair{"graphicsibm", "graphics-ibm"}, std::pair{"germany", "epson-germany"}}) {
    RunResult r = run({"--apply", typed, d.dir.path}, "C", d.dir.path);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kaltomod: " + std::string(typed) + ": " + no_file + "\n" + near(offered) + "\n");
  }
  // Three edits away: the file's error alone.
  RunResult far = run({"--apply", "epsngermny", d.dir.path}, "C", d.dir.path);
  EXPECT_EQ(far.status, 2);
  EXPECT_EQ(far.err, "kaltomod: epsngermny: " + std::string(no_file) + "\n");
  EXPECT_TRUE(d.state() == before);
}

TEST(ExportApply, AMinusReadsTheTableFromStandardInput) {
  Driver d;
  SampleDriver s;
  auto apply = [&](const std::vector<std::string>& args, const std::string& input) {
    RunOptions options;
    options.args = args;
    options.input = input;
    return run_kaltomod(options);
  };
  RunResult dry = apply({"--apply", "-", "--dry-run", d.dir.path}, "printer 9B 5C\r\ngraphics 8 fe\n");
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, "printer 9B  00 -> 5C  e-grave\ngraphics 8  07 -> FE  Bullet symbol\nDry run: nothing written.\n");
  EXPECT_EQ(d.now(), d.original);
  RunResult bad = apply({"--apply", "-", d.dir.path}, "printer 9B 5C\nprinter 9B\nbad\n");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "standard input:2: printer needs a host code and a printer code\n"
                     "standard input:3: unknown word 'bad': not printer or graphics\n");
  EXPECT_EQ(d.now(), d.original);
  RunResult saved = apply({"--apply", "-", d.dir.path}, "printer 9B 5C\n");
  EXPECT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(saved.out, "printer 9B  00 -> 5C  e-grave\nSaved " + d.shown() + ".\n");
  Bytes want = d.original;
  want[s.printer_offset + 0x9B - 0x20] = 0x5C;
  EXPECT_EQ(d.now(), want);
  RunResult again = apply({"--apply", "-", d.dir.path}, "printer 9B 5C\n");
  EXPECT_EQ(again.out, "Nothing to change: " + d.shown() + " already holds every entry of standard input.\n");
  // A file named "-" is ./-.
  d.table("-", "graphics 8 fe\n");
  RunResult file = run({"--apply", "./-", "--dry-run", d.dir.path}, "C", d.dir.path);
  EXPECT_EQ(file.out, "graphics 8  07 -> FE  Bullet symbol\nDry run: nothing written.\n") << file.err;
  // Any other name that begins with "-" is a file's, as the value of --apply.
  d.table("-T.MAP", "graphics 8 fe\n");
  for (const std::vector<std::string>& apply : {std::vector<std::string>{"--apply", "-T.MAP"},
                                                {"--apply=-T.MAP"}}) {
    std::vector<std::string> args = apply;
    args.insert(args.end(), {"--dry-run", d.dir.path});
    RunResult dashed = run(args, "C", d.dir.path);
    EXPECT_EQ(dashed.status, 0) << dashed.err;
    EXPECT_EQ(dashed.out, "graphics 8  07 -> FE  Bullet symbol\nDry run: nothing written.\n") << dashed.err;
  }
  RunResult none = apply({"--apply", "-", d.dir.path}, "");
  EXPECT_EQ(none.out, "Nothing to change: " + d.shown() + " already holds every entry of standard input.\n");
  // An export piped back in.
  ASSERT_EQ(run({"--apply", "latin1", d.dir.path}).status, 0);
  RunResult exported = run({"--export", d.dir.path});
  ASSERT_EQ(run({"--apply", "cp437", d.dir.path}).status, 0);
  RunResult back = apply({"--apply", "-", d.dir.path}, exported.out);
  EXPECT_EQ(back.status, 0) << back.err;
  ASSERT_EQ(run({"--export", d.dir.path}).out, exported.out);
}

TEST(ExportApply, ATableFileThatCannotBeReadIsReported) {
  Driver d;
  Driver::State before = d.state();
  RunResult missing = run({"--apply", d.dir.file("none.txt"), d.dir.path});
  EXPECT_EQ(missing.status, 2);
  // DOS's own text for its error.
  const char* no_file = testing_dos_build() ? "File not found" : "No such file or directory";
  EXPECT_EQ(missing.err, "kaltomod: " + d.dir.file("none.txt") + ": " + no_file + "\n");
  // A table file holds up to 64 KiB of text on every build, from a file or
  // from standard input.
  const std::size_t room = 0x10000;
  std::string full = d.table("full.txt", std::string(room, '\n'));
  RunResult fits = run({"--apply", full, d.dir.path});
  EXPECT_EQ(fits.status, 0) << fits.err;
  EXPECT_EQ(fits.err, "");
  for (std::size_t size : {room + 1, std::size_t{70000}}) {
    std::string big = d.table("big.txt", std::string(size, '\n'));
    RunResult large = run({"--apply", big, d.dir.path});
    EXPECT_EQ(large.status, 2) << size;
    EXPECT_EQ(large.err, "kaltomod: " + big + ": too large for a table file\n");
    EXPECT_EQ(large.out, "");
  }
  RunOptions piped;
  piped.args = {"--apply", "-", d.dir.path};
  piped.input = "printer 41 42\nbad\n" + std::string(room, '\n');
  RunResult large = run_kaltomod(piped);
  EXPECT_EQ(large.status, 2);
  EXPECT_EQ(large.err, "kaltomod: standard input: too large for a table file\n");
  EXPECT_EQ(large.out, "");
  EXPECT_TRUE(d.state() == before);
}

// The table file is read a line at a time, never held whole: 60 KiB of
// comments and entries in CR LF, bad lines far into it, read on every build
// as the same entries alone are.
TEST(ExportApply, ALargeFileOfCommentsAndEntriesReadsAsItsEntriesAlone) {
  Driver d, alone;
  RunResult preset = run({"--presets", "latin1"});
  ASSERT_EQ(preset.status, 0) << preset.err;
  std::vector<std::string> lines;
  for (std::size_t at = 0, nl; (nl = preset.out.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(preset.out.substr(at, nl - at));
  const std::size_t size = 60 * 1024;
  std::size_t comment = (size - preset.out.size() * 2) / lines.size() / 2;
  std::string text;
  for (const std::string& line : lines) text += "# " + std::string(comment, 'c') + "\r\n" + line + "\r\n";
  text += "#" + std::string(size - text.size() - 3, 'e') + "\r\n";
  ASSERT_EQ(text.size(), size);
  std::string file = d.table("large.map", text);

  RunResult want = run({"--apply", "latin1", "--dry-run", alone.dir.path});
  ASSERT_EQ(want.status, 0) << want.err;
  RunResult dry = run({"--apply", file, "--dry-run", d.dir.path});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.err, "");
  EXPECT_EQ(dry.out, want.out);
  RunResult applied = run({"--apply", file, d.dir.path});
  EXPECT_EQ(applied.status, 0) << applied.err;
  ASSERT_EQ(run({"--apply", "latin1", alone.dir.path}).status, 0);
  EXPECT_EQ(d.now(), alone.now());

  std::size_t split = text.find('\n', 40 * 1024) + 1;
  std::string bad_text = text.substr(0, split) + "printer 4G 00\r\n" + text.substr(split) + "graphics 1";
  auto bad_line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(split), '\n') + 1;
  std::string bad = d.table("bad.map", bad_text);
  Driver::State before = d.state();
  RunResult refused = run({"--apply", bad, d.dir.path});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, bad + ":" + std::to_string(bad_line) + ": bad hex number '4G'\n" + bad + ":" +
                             std::to_string(std::count(bad_text.begin(), bad_text.end(), '\n') + 1) +
                             ": graphics needs an item and a code\n");
  EXPECT_TRUE(d.state() == before);
}

// Table files as Windows editors and shells save them: UTF-8 behind its
// byte order mark (Notepad's "UTF-8 with BOM"), UTF-16LE behind its mark
// (Windows PowerShell's ">"), UTF-16BE behind its mark, each the same text.
TEST(ExportApply, AnExportSavedInUtf8OrUtf16WithItsMarkAppliesBack) {
  const char* const mark = "\xEF\xBB\xBF";
  for (const SampleDriver& source : {SampleDriver{}, odd_driver()}) {
    Driver d(source);
    RunResult exported = run({"--export", d.dir.path});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::pair<const char*, std::string> files[] = {
        {"utf8.map", mark + crlf(exported.out)},
        {"le.map", utf16(widened(crlf(exported.out)), true)},
        {"be.map", utf16(widened(exported.out), false)},
    };
    for (const auto& [name, bytes] : files) {
      SCOPED_TRACE(name);
      std::string file = d.table(name, bytes);
      ASSERT_EQ(run({"--apply", "latin1", d.dir.path}).status, 0);
      ASSERT_EQ(run({"--apply", "graphics-ascii", d.dir.path}).status, 0);
      ASSERT_NE(d.now(), d.original);
      RunResult applied = run({"--apply", file, d.dir.path});
      EXPECT_EQ(applied.status, 0) << applied.err;
      EXPECT_EQ(applied.err, "");
      EXPECT_EQ(d.now(), d.original);
    }
  }
}

// Any character in a comment; a bad line's token quoted as the text it
// decodes to; the limit counts that text, not the file's bytes.
TEST(ExportApply, AUtf16FileIsReadAsTheTextItHolds) {
  Driver d;
  Driver::State before = d.state();
  const std::u16string text16 = u"# Gr\u00fc\u00dfe \u20ac \U0001F600\r\nprinter 41 42 # \u00e9\r\n"
                                u"printer 4\u00dc 41\r\ngr\u00e4phics 1 2\r\n";
  const std::string text = "# Gr\xC3\xBC\xC3\x9F""e \xE2\x82\xAC \xF0\x9F\x98\x80\r\nprinter 41 42 # \xC3\xA9\r\n"
                           "printer 4\xC3\x9C 41\r\ngr\xC3\xA4phics 1 2\r\n";
  const std::string said = ":3: bad hex number '4\xC3\x9C'\n";
  const std::string said2 = ":4: unknown word 'gr\xC3\xA4phics': not printer or graphics\n";
  for (const auto& [name, bytes] : {std::pair<const char*, std::string>{"le.map", utf16(text16, true)},
                                    {"be.map", utf16(text16, false)},
                                    {"utf8.map", "\xEF\xBB\xBF" + text},
                                    {"plain.map", text}}) {
    SCOPED_TRACE(name);
    std::string file = d.table(name, bytes);
    RunResult r = run({"--apply", file, d.dir.path});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, file + said + file + said2);
  }
  // 64 KiB of text once decoded ("#", 32,767 characters of two bytes in
  // UTF-8, LF), 65,540 bytes in UTF-16: it fits; one byte more of text
  // does not.
  std::u16string most = u"#" + std::u16string(32767, u'\u00e9') + u"\n";
  for (bool little : {true, false})
    for (const std::u16string& extra : {std::u16string(), std::u16string(u"\n")}) {
      std::string file = d.table("most.map", utf16(most + extra, little));
      RunResult r = run({"--apply", file, d.dir.path});
      SCOPED_TRACE(extra.size());
      EXPECT_EQ(r.status, extra.empty() ? 0 : 2) << r.err;
      EXPECT_EQ(r.err, extra.empty() ? "" : "kaltomod: " + file + ": too large for a table file\n");
    }
  EXPECT_TRUE(d.state() == before);
}

// NUL bytes and no mark: UTF-16 saved without one, most likely; said in one
// line, from a file or standard input, and nothing written.
TEST(ExportApply, NulBytesWithoutAMarkAreRefusedInOneLine) {
  Driver d;
  Driver::State before = d.state();
  RunResult exported = run({"--export", d.dir.path});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const std::string what = ": holds NUL bytes: a table file in UTF-16 must begin with its byte order mark\n";
  for (const std::string& bytes : {utf16(widened(exported.out), true).substr(2),
                                   utf16(widened(exported.out), false).substr(2),
                                   std::string("printer 41 42\n# a NUL: \0\n", 26)}) {
    std::string file = d.table("zeros.map", bytes);
    RunResult r = run({"--apply", file, d.dir.path});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kaltomod: " + file + what);
    RunOptions piped;
    piped.args = {"--apply", "-", d.dir.path};
    piped.input = bytes;
    RunResult in = run_kaltomod(piped);
    EXPECT_EQ(in.status, 2);
    EXPECT_EQ(in.err, "kaltomod: standard input" + what);
  }
  EXPECT_TRUE(d.state() == before);
}

// A table file that is a device is refused at once; a FIFO or pipe is read
// as standard input is, its open never waiting for a writer: one with no
// writer is an empty table. A pty's slave stands for a terminal, which
// would wait for lines that never come.
TEST(ExportApply, ADeviceIsRefusedAndAFifoWithoutAWriterIsEmpty) {
  if (testing_windows_build() || testing_dos_build())
    GTEST_SKIP() << "the host's FIFOs and devices; the Windows build's are TableFileDevicesOfWindowsAndDos";
  Driver d;
  Driver::State before = d.state();
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::vector<std::string> devices = {ptsname(master), "/dev/null", "/dev/zero"};
  // A block special file of a loop device, where mknod may make one (root).
  std::string block = d.dir.file("block");
  if (mknod(block.c_str(), S_IFBLK | 0600, makedev(7, 0)) == 0) devices.push_back(block);
  for (const std::string& device : devices) {
    SCOPED_TRACE(device);
    RunOptions options;
    options.args = {"--apply", device, d.dir.path};
    options.timeout_seconds = 5;
    RunResult r = run_kaltomod(options);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kaltomod: " + device + ": a device, not a table file\n");
  }
  close(master);
  std::string fifo = d.dir.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  RunOptions options;
  options.args = {"--apply", fifo, d.dir.path};
  options.timeout_seconds = 5;
  RunResult empty = run_kaltomod(options);
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(empty.err, "");
  EXPECT_EQ(empty.out, "Nothing to change: " + d.shown() + " already holds every entry of " + fifo + ".\n");
  EXPECT_TRUE(d.state() == before);

  // A pipe with a writer, as a shell gives one, is read to its end.
  const std::string dry = "printer 9B  00 -> 5C  e-grave\nDry run: nothing written.\n";
  RunOptions substituted;
  substituted.args = {"--dry-run", d.dir.path};
  substituted.wrapper = {"bash", "-c", "exec \"$0\" --apply <(sleep 0.2; printf 'printer 9B 5C\\n') \"$@\""};
  RunResult r = run_kaltomod(substituted);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, dry);
  RunOptions piped;
  piped.args = {"--apply", "/dev/stdin", "--dry-run", d.dir.path};
  piped.input = "printer 9B 5C\n";
  r = run_kaltomod(piped);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, dry);
  std::string table = d.table("one.txt", "printer 9B 5C\n");
  RunOptions redirected;
  redirected.args = {"--apply", "/dev/stdin", "--dry-run", d.dir.path};
  redirected.wrapper = {"sh", "-c", "exec \"$0\" \"$@\" < '" + table + "'"};
  r = run_kaltomod(redirected);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, dry);
  EXPECT_TRUE(d.state() == before);
}

// The devices that Windows and DOS find under any directory: each refused
// at once, none read (AUX and CON would wait for a line).
TEST(ExportApply, TableFileDevicesOfWindowsAndDos) {
  if (!testing_windows_build() && !testing_dos_build())
    GTEST_SKIP() << "DOS's device names; the POSIX build's devices are ADeviceIsRefusedAndAFifoWithoutAWriterIsEmpty";
  Driver d;
  Driver::State before = d.state();
  std::vector<std::string> devices = {"NUL", "AUX", "nul.txt"};
  devices.push_back(testing_windows_build() ? "COM1" : "CON");
  for (const std::string& device : devices) {
    SCOPED_TRACE(device);
    RunOptions options;
    options.args = {"--apply", device, d.dir.path};
    options.timeout_seconds = 10;
    RunResult r = run_kaltomod(options);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kaltomod: " + device + ": a device, not a table file\n");
  }
  EXPECT_TRUE(d.state() == before);
}

TEST(ExportApply, DryRunAndNothingToChangeWriteNothing) {
  Driver d;
  Driver::State before = d.state();
  std::string file = d.table("one.txt", "printer 9B 5C\n");
  RunResult dry = run({"--dry-run", "--apply", file, d.dir.path});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.out, "printer 9B  00 -> 5C  e-grave\nDry run: nothing written.\n");
  std::string same = d.table("same.txt", "printer 41 41\ngraphics 0 c0\n");
  RunResult nothing = run({"--apply", same, d.dir.path});
  EXPECT_EQ(nothing.status, 0);
  EXPECT_EQ(nothing.out, "Nothing to change: " + d.shown() + " already holds every entry of " + same + ".\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(d.state() == before);
}

// The tables' bytes may lie over the fixed fields (bytes 25-29: the version
// byte and the two table offsets); --apply changes none of them: each entry
// that would is named, nothing is written, status 1. An entry that leaves
// such a byte as it is changes nothing, so an export applies back.
TEST(ExportApply, RefusesToChangeTheVersionOrATableOffset) {
  const SampleDriver map_at_zero = sample_with_map_over_the_fields();
  SampleDriver graphics_at_20;
  graphics_at_20.graphics_offset = 20;
  graphics_at_20.graphics[5] = '1';
  graphics_at_20.graphics[6] = 20;
  graphics_at_20.graphics[7] = 0;
  graphics_at_20.graphics[8] = static_cast<std::uint8_t>(graphics_at_20.printer_offset & 0xFF);
  graphics_at_20.graphics[9] = static_cast<std::uint8_t>(graphics_at_20.printer_offset >> 8);
  // Both tables over the fixed fields: the map's entries 25-29 and graphics
  // items 5-9 are the same bytes.
  SampleDriver both_over = map_at_zero;
  both_over.graphics_offset = 20;
  both_over.printer_map[26] = 20;
  both_over.printer_map[27] = 0;
  struct Case {
    const char* what;
    SampleDriver driver;
    std::string table;
    std::vector<std::string> refused;  // each after "kaltomod: PATH: "
    bool dry_run = false;
  };
  const Case cases[] = {
      {"the version byte", map_at_zero, "printer 39 00\n", {"printer 39 would change the version"}},
      {"the printer map's offset, among other entries", map_at_zero,
       "printer 41 42\nprinter 3C 40\nprinter 3D 01\n",
       {"printer 3C would change a table offset", "printer 3D would change a table offset"}},
      {"in a dry run too", map_at_zero, "printer 3A 00\n",
       {"printer 3A would change a table offset"}, true},
      {"graphics items", graphics_at_20, "graphics 4 00\ngraphics 5 31\ngraphics 7 01\n",
       {"graphics 7 would change a table offset"}},
      {"both tables over one byte, byte by byte, the map's entry first", both_over,
       "graphics 6 00\ngraphics 5 00\nprinter 3A 00\nprinter 39 00\n",
       {"printer 39 would change the version", "graphics 5 would change the version",
        "printer 3A would change a table offset", "graphics 6 would change a table offset"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Driver d(c.driver);
    ASSERT_EQ(run({"--show", d.dir.path}).status, 0) << "a driver the program can use";
    Driver::State before = d.state();
    std::vector<std::string> args = {"--apply", d.table("t.map", c.table), d.dir.path};
    if (c.dry_run) args.push_back("--dry-run");
    RunResult r = run(args);
    std::string err;
    for (const std::string& line : c.refused) err += "kaltomod: " + d.shown() + ": " + line + "\n";
    EXPECT_EQ(r.err, err + "kaltomod: " + d.shown() + ": nothing was written\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(d.state() == before);
  }
  // Its own export, with a change, applies to such a file: the fixed
  // fields' entries name the bytes the file already holds.
  Driver d(map_at_zero);
  RunResult exported = run({"--export", d.dir.path});
  ASSERT_EQ(exported.status, 0);
  std::string table = exported.out;
  std::size_t at = table.find("printer 41 41");
  ASSERT_NE(at, std::string::npos);
  table.replace(at, 13, "printer 41 42");
  RunResult r = run({"--apply", d.table("t.map", table), d.dir.path});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "printer 41  41 -> 42  A\nSaved " + d.shown() + ".\n");
  EXPECT_EQ(r.status, 0);
  Bytes expected = d.original;
  expected[0x41 - 0x20] = 0x42;
  EXPECT_EQ(d.now(), expected);
  // The byte just past the fixed fields is the map's like any other.
  Driver past(map_at_zero);
  RunResult beyond = run({"--apply", past.table("t.map", "printer 3E 00\n"), past.dir.path});
  EXPECT_EQ(beyond.err, "");
  EXPECT_EQ(beyond.status, 0);
  Bytes saved = past.original;
  saved[0x3E - 0x20] = 0;
  EXPECT_EQ(past.now(), saved);
}

// What this build can show of a file that changes between runs: --apply
// reads the file when it runs, so a change made after a dry run is kept
// and the changes shown are those against the file as it now is.
TEST(ExportApply, AppliesToTheFileAsItIsWhenItRuns) {
  Driver d;
  SampleDriver s;
  std::string file = d.table("one.txt", "printer 9B 5C\n");
  ASSERT_EQ(run({"--apply", file, "--dry-run", d.dir.path}).status, 0);
  Bytes changed = d.original;
  changed[s.printer_offset + 0x9B - 0x20] = 0x41;  // someone else's edit
  changed[3] = 0xEE;                                // and a byte outside the tables
  ASSERT_TRUE(write_file(d.path, changed));
  RunResult r = run({"--apply", file, d.dir.path});
  EXPECT_EQ(r.out, "printer 9B  41 -> 5C  e-grave\nSaved " + d.shown() + ".\n");
  changed[s.printer_offset + 0x9B - 0x20] = 0x5C;
  EXPECT_EQ(d.now(), changed);
}

TEST(ExportApply, AFailedSaveEndsWithStatusOne) {
  if (testing_windows_build() || testing_dos_build()) GTEST_SKIP() << "strace runs the POSIX build only";
  if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  Driver d;
  std::string file = d.table("one.txt", "printer 9B 5C\n");
  RunOptions options;
  options.args = {"--apply", file, d.dir.path};
  // Only the driver file's writes fail (-P). LeakSanitizer cannot work in a
  // traced process; the last setting of an option wins.
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string asan_options = std::string(asan ? asan : "") + ":detect_leaks=0";
  options.wrapper = {"env", "ASAN_OPTIONS=" + asan_options, "strace", "-f", "-qq", "-o", "/dev/null", "-P", d.path, "-e", "trace=write",
                     "-e", "inject=write:error=ENOSPC:when=1+"};
  RunResult r = run_kaltomod(options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "printer 9B  00 -> 5C  e-grave\n");
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
  EXPECT_EQ(d.now(), d.original);
}

}  // namespace
