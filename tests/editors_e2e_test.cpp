// The table editors, run end to end on temp driver files with scripted
// input; whole outputs and files are compared byte for byte.
#include <gtest/gtest.h>

#include "editor_screens.h"
#include "run_program.h"
#include "sample_driver.h"
#include "screens.h"

namespace {

const std::string kFile = "KALTO3.COD";
const std::string kEndOfInputText = "kaltomod: end of input, quitting without saving\n";

struct Session {
  RunResult run;
  std::vector<std::uint8_t> before;  // the file as written for the run
  std::vector<std::uint8_t> after;   // and as the run left it
};

Session run_session(const SampleDriver& driver, const std::string& input) {
  TempDir dir;
  Session s;
  s.before = make_sample_driver(driver);
  EXPECT_TRUE(write_file(dir.file(kFile), s.before));
  RunOptions options;
  options.cwd = dir.path;
  options.input = input;
  s.run = run_kaltomod(options);
  s.after = read_file(dir.file(kFile));
  return s;
}

// Start-up and the menu, with the chosen key echoed.
std::string opening(const SampleDriver& driver, char key) {
  return banner() + heading(kFile, driver.text) + main_menu_screen() + key;
}

std::string back_to_menu() { return after_editor() + main_menu_screen(); }

// A run that goes back to the menu and ends there with Q: the editor's
// screens are what lies between the menu key's echo and the return.
void expect_run_ending_in_quit(const SampleDriver& driver, char key, const std::string& editor_input,
                               const std::string& screens, const std::string& what) {
  Session s = run_session(driver, key + editor_input + "Q");
  EXPECT_EQ(s.run.out, opening(driver, key) + screens + back_to_menu() + "Q\n\n") << what;
  EXPECT_EQ(s.run.err, "") << what;
  EXPECT_EQ(s.run.status, 0) << what;
  EXPECT_EQ(s.after, s.before) << what;
}

TEST(PrinterMapEditor, GridShowsTheLowestHostCodeOfEachPrinterCode) {
  SampleDriver driver;
  PrinterMap& map = driver.printer_map;
  map[0x20 - 0x20] = 0x1F;  // below the grid
  map[0x21 - 0x20] = 0x00;
  map[0x30 - 0x20] = 0x41;  // 30, 41 and 85 all hold 41
  map[0x7F - 0x20] = 0x05;
  map[0x80 - 0x20] = 0x9B;
  map[0x81 - 0x20] = 0xEF;  // the last cell
  map[0x82 - 0x20] = 0x20;  // the first cell
  map[0x83 - 0x20] = 0xF0;  // above the grid
  map[0x84 - 0x20] = 0xFF;
  map[0x85 - 0x20] = 0x41;
  map[0x9F - 0x20] = 0xE0;
  expect_run_ending_in_quit(driver, 'A', "Q\n",
                            printer_map_screen("in and out of the grid, 41 held three times") +
                                printer_code_prompt(),
                            "known map");
}

TEST(PrinterMapEditor, RepliesChangeTheMapAsTyped) {
  const SampleDriver driver;
  const std::string first = printer_map_screen("sample") + printer_code_prompt();
  const std::string pp = printer_code_prompt();
  const std::string hp = host_code_prompt();
  const std::string after_5c = hp + printer_map_screen("sample, 5C to 9B") + pp;
  const std::string to_85 = printer_map_screen("sample, 41 to 85");

  // A map where host codes 30 and 41 both hold printer code 41.
  PrinterMap twice = driver.printer_map;
  twice[0x30 - 0x20] = 0x41;

  struct Case {
    std::string what, input, screens;
    PrinterMap map{};  // at the start; all zero: the sample driver's
  };
  const Case cases[] = {
      {"lower-case printer code", "5c\n9B\nQ\n", first + after_5c},
      {"two characters answer both prompts", "5C9B\nQ\n", first + after_5c},
      {"host code 09B", "5C\n09B\nQ\n", first + after_5c},
      {"host code +9B", "5C\n+9B\nQ\n", first + after_5c},
      {"host code 1009B", "5C\n1009B\nQ\n", first + after_5c},
      {"rejected printer codes reprint only their prompt", "1F\nF0\nG4\nQ\n", first + pp + pp + pp},
      {"rest of a rejected reply is the next reply", "1F5C9B\nQ\n", first + pp + after_5c},
      {"rejected host codes reprint only their prompt", "41\n1F\nA0\n00009F\n2\n85\nQ\n",
       first + hp + hp + hp + hp + hp + to_85 + pp},
      {"a printer code moves to its new host code", "41\n85\n41\n90\nQ\n",
       first + hp + to_85 + pp + hp + printer_map_screen("sample, 41 to 85, then to 90") + pp},
      {"a host code given its own printer code keeps it", "45\n45\nQ\n",
       first + hp + printer_map_screen("sample") + pp},
      {"lowest and highest codes", "20\n9F\nEF\n30\nQ\n",
       first + hp + printer_map_screen("sample, 20 to 9F") + pp + hp +
           printer_map_screen("sample, 20 to 9F, EF to 30") + pp},
      {"q7 quits", "q7\n", first},
      {"?Z shows the font screen; its key is no reply; the rest of the line is",
       "?Z5C\nQ9B\nQ\n", first + font_reference_screen() + first + after_5c},
      {"host code 20, the lowest, is accepted", "41\n20\nQ\n",
       first + hp + printer_map_screen("sample, 41 to 20") + pp},
      {"an assignment clears every host code that held the printer code", "41\n60\nQ\n",
       printer_map_screen("30 and 41 hold 41") + pp + hp + printer_map_screen("30 and 41 hold 41, 41 to 60") + pp,
       twice},
  };
  for (const Case& c : cases) {
    SampleDriver d = driver;
    if (c.map != PrinterMap{}) d.printer_map = c.map;
    expect_run_ending_in_quit(d, 'A', c.input, c.screens, c.what);
  }
}

TEST(ScreenGraphicsEditor, ScreenShowsEachItemsCode) {
  SampleDriver driver;
  driver.graphics[5] = 0x05;
  const std::string screen = graphics_screen(driver.graphics);
  // Codes below 0x10 are a space and one digit.
  EXPECT_NE(screen.find("\n 5    5  Vertical segment\n\n 6   C2  Top brace"), std::string::npos);
  EXPECT_NE(screen.find("\n 8    7  Bullet symbol  "), std::string::npos);
  expect_run_ending_in_quit(driver, 'B', "Q", screen + item_prompt() + "Q", "codes as stored");
}

TEST(ScreenGraphicsEditor, OtherKeysStayOnTheirPromptLine) {
  const SampleDriver driver;
  expect_run_ending_in_quit(driver, 'B', "x/:q",
                            graphics_screen(driver.graphics) + item_prompt() + "x" + item_prompt() + "/" +
                                item_prompt() + ":" + item_prompt() + "q",
                            "rejected item keys");
  // Ctrl-D and Ctrl-Z leave the prompt only when typed at a keyboard: from
  // a pipe they are bytes like any other.
  expect_run_ending_in_quit(driver, 'B', "\x04\x1aq",
                            graphics_screen(driver.graphics) + item_prompt() + "\x04" + item_prompt() +
                                "\x1a" + item_prompt() + "q",
                            "Ctrl-D and Ctrl-Z from a pipe");
}

TEST(ScreenGraphicsEditor, CodeRepliesUpToFFAreStored) {
  struct Case {
    const char* reply;
    bool accepted;
    std::uint8_t value;
  };
  const Case cases[] = {
      {"0", true, 0x00},      {"FF", true, 0xFF},   {"fe", true, 0xFE},     {"4G", true, 0x04},
      {"0x41", true, 0x00},   {"00FF", true, 0xFF}, {"100FF", true, 0xFF},  {"100", false, 0},
      {"-1", false, 0},       {"G", false, 0},      {"000041", false, 0},   {"1234567", false, 0},
  };
  const SampleDriver driver;
  const std::string first = graphics_screen(driver.graphics) + item_prompt() + "3" + code_prompt();
  for (const Case& c : cases) {
    // A rejected reply is followed by 41, which is taken.
    GraphicsCodes codes = driver.graphics;
    codes[3] = c.accepted ? c.value : 0x41;
    std::string input = std::string("3") + c.reply + "\n" + (c.accepted ? "" : "41\n") + "Q";
    std::string screens = first + (c.accepted ? "" : code_prompt()) + graphics_screen(codes) + item_prompt() + "Q";
    expect_run_ending_in_quit(driver, 'B', input, screens, c.reply);
  }
}

TEST(Editors, TypicalRunSavesTheMovedPrinterCode) {
  const SampleDriver driver;
  Session s = run_session(driver, "A5C\n9B\nQ\nW");
  const std::string moved_screen = printer_map_screen("sample, 5C to 9B");
  EXPECT_EQ(s.run.out, opening(driver, 'A') + printer_map_screen("sample") + printer_code_prompt() +
                           host_code_prompt() + moved_screen + printer_code_prompt() + back_to_menu() + "W");
  EXPECT_NE(moved_screen.find("\n5x  50  51  52  53  54  55  56  57  58  59  5A  5B  9B  5D  5E  5F\n"),
            std::string::npos);
  EXPECT_EQ(s.run.err, "");
  EXPECT_EQ(s.run.status, 0);
  std::vector<std::uint8_t> expected = s.before;
  expected[driver.printer_offset + 0x5C - 0x20] = 0x00;
  expected[driver.printer_offset + 0x9B - 0x20] = 0x5C;
  EXPECT_EQ(s.after, expected);
}

TEST(Editors, OnlyEditedTableBytesChangeAndOnlyOnSave) {
  // Tables away from their usual places, and each one ending at the file's
  // end, its last entry edited: the file's last byte.
  struct Layout {
    const char* what;
    std::uint16_t printer_offset, graphics_offset;
    bool last_byte;  // a table ends at the file's end
  };
  const Layout layouts[] = {
      {"away from their usual places", 0x50, 0x1F0, false},
      {"the printer map at the end", 0x180, 0x60, true},
      {"the graphics at the end", 0x50, 0x1F6, true},
  };
  const std::string edits = "A5C\n9B\n41\n85\n7E\n9F\nQ\nB041\n9 0\nQ";
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.what);
    SampleDriver driver;
    driver.printer_offset = l.printer_offset;
    driver.graphics_offset = l.graphics_offset;
    std::vector<std::uint8_t> edited = make_sample_driver(driver);
    ASSERT_EQ(edited.size(), 0x200u);
    const std::size_t p = l.printer_offset - 0x20, g = l.graphics_offset;
    edited[p + 0x5C] = 0x00;
    edited[p + 0x9B] = 0x5C;
    edited[p + 0x41] = 0x00;
    edited[p + 0x85] = 0x41;
    edited[p + 0x7E] = 0x00;
    edited[p + 0x9F] = 0x7E;
    edited[g + 0] = 0x41;
    edited[g + 9] = 0x00;
    for (char last : {'W', 'Q'}) {
      Session s = run_session(driver, edits + last);
      EXPECT_EQ(s.run.status, 0) << last;
      EXPECT_EQ(s.run.err, "") << last;
      ASSERT_NE(edited, s.before);
      if (l.last_byte) {
        EXPECT_NE(edited.back(), s.before.back());
      }
      EXPECT_EQ(s.after, last == 'W' ? edited : s.before) << last;
    }
  }
}

TEST(Editors, EndOfInputAtEachPromptEndsTheRunUnchanged) {
  const SampleDriver driver;
  const std::string map_first = printer_map_screen("sample") + printer_code_prompt();
  const std::string graphics_first = graphics_screen(driver.graphics) + item_prompt();
  struct Case {
    std::string what, input, screens;
  };
  const Case cases[] = {
      {"printer-code prompt", "A", map_first},
      {"printer-code prompt after a change", "A5C\n9B\n",
       map_first + host_code_prompt() + printer_map_screen("sample, 5C to 9B") + printer_code_prompt()},
      {"host-code prompt", "A5C\n", map_first + host_code_prompt()},
      {"host-code prompt after a rejected reply", "A5C\nA0", map_first + host_code_prompt() + host_code_prompt()},
      {"font reference key", "A?\n", map_first + font_reference_screen() + map_first},
      {"graphics item prompt", "B", graphics_first},
      {"graphics code prompt", "B3", graphics_first + "3" + code_prompt()},
      {"graphics code prompt after a rejected reply", "B3100\n", graphics_first + "3" + code_prompt() + code_prompt()},
  };
  for (const Case& c : cases) {
    Session s = run_session(driver, c.input);
    EXPECT_EQ(s.run.out, opening(driver, c.input[0]) + c.screens + back_to_menu()) << c.what;
    EXPECT_EQ(s.run.err, kEndOfInputText) << c.what;
    EXPECT_EQ(s.run.status, 1) << c.what;
    EXPECT_EQ(s.after, s.before) << c.what;
  }
}

}  // namespace
