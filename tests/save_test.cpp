// Torn saves: faults on the in-memory driver file, and another program's
// changes to it, met by W at the real main menu and by --apply. Each case
// checks the file's bytes afterwards, everything said on standard error and
// the exit status. The same cases run natively and, for the Windows build,
// under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "app/apply_command.h"
#include "app/command_line.h"
#include "app/driver_messages.h"
#include "app/main_menu.h"
#include "console/console.h"
#include "console/terminal_memory.h"
#include "driver/driver_session.h"
#include "files/file_memory.h"
#include "sample_edit.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The edited image comes from the same sample driver with the sample edit applied, so the two
// differ only where that edit changes a byte.
const Bytes kOriginal = make_sample_driver(SampleDriver{});
const Bytes kEdited = sample_driver_edited();
// The image's first bytes up to past the first edited one (0x13C) and
// before the second (0x17B): a write cut there leaves neither file.
constexpr std::size_t kCut = 0x150;

// The first 0x150 bytes come from the edited image and the rest from the original. The byte at
// 0x13C is therefore new while the one at 0x17B is still old, and the result equals neither whole
// image.
Bytes torn() {
  Bytes bytes = kOriginal;
  for (std::size_t i = 0; i < kCut; ++i) bytes[i] = kEdited[i];
  return bytes;
}

// What another program leaves at the path.
Bytes other_file() {
  Bytes bytes(1038, 0x5A);
  bytes[0] = 0x01;
  return bytes;
}
void change_in_place() { memory_file_change(other_file()); }
void replace_by_rename() { memory_file_replace(other_file()); }
void remove_file() { memory_file_remove(); }
// The other file cut short, as a truncate between the length's call and the
// read would.
Bytes short_file() {
  Bytes bytes = other_file();
  bytes.resize(100);
  return bytes;
}
void shorten() { memory_file_change(short_file()); }
// The short file's bytes put back over the start of the edited image.
Bytes short_file_over_edited() {
  Bytes bytes = kEdited;
  const Bytes start = short_file();
  std::copy(start.begin(), start.end(), bytes.begin());
  return bytes;
}
// The largest file a session holds a copy of, put in the driver's place.
Bytes largest_file() {
  Bytes bytes(0xFFFF, 0x33);
  bytes[0] = 0x02;
  return bytes;
}
void replace_by_largest() { memory_file_replace(largest_file()); }
// The other file changed again in place, its length kept.
Bytes other_file_again() {
  Bytes bytes = other_file();
  std::fill(bytes.begin() + 1, bytes.end(), 0x33);
  return bytes;
}
void change_again() { memory_file_change(other_file_again()); }
// The driver as read, but for one byte: its first.
Bytes first_byte_changed() {
  Bytes bytes = kOriginal;
  bytes[0] ^= 1;
  return bytes;
}
void change_first_byte() { memory_file_change(first_byte_changed()); }

// The wording is taken from strerror at run time, so the expected text follows whichever C runtime
// the test runs on.
std::string text(int error) { return std::string(": ") + std::strerror(error) + "\n"; }

const std::string kAsRead = "KALTO3.COD still holds what kaltomod read\n";
const std::string kPutBack = "KALTO3.COD was put back as kaltomod read it\n";
const std::string kNotPutBack =
    "KALTO3.COD could not be put back as kaltomod read it and may hold part of the changes";
const std::string kQuitTorn =
    "KALTO3.COD may hold part of the changes: the last W did not complete\n";
const std::string kChanged =
    "\nKALTO3.COD was changed by another program since kaltomod read it: nothing was written\n"
    "W again writes over those changes; Q quits without saving\n";
const std::string kChangedOnly =
    "\nKALTO3.COD was changed by another program since kaltomod read it: nothing was written\n";
// The menu prints no words of its own before the reason, so the line starts with the colon that
// text() supplies, after an empty line.
std::string write_failed(int error) { return "\n" + text(error); }
std::string close_failed(int error) { return "Can't close output file\n." + text(error); }

// Something another program does at the nth call of one kind, which places the change at an exact
// point within a save.
struct Before {
  FileCall call;
  unsigned nth;
  void (*action)();
};

struct TornCase {
  const char* name;
  std::vector<FileFault> faults;
  std::vector<Before> others;  // what another program does, and when
  std::string keys;            // at the menu, after the edit
  Bytes file;                  // at the path afterwards
  std::string errors;
  int status;
  bool edit = true;  // the sample edit first, else W with nothing edited
};

// gtest finds this by argument-dependent lookup and prints the case's name in place of a dump of
// the struct's bytes.
void PrintTo(const TornCase& c, std::ostream* os) { *os << c.name; }

class TornSaves : public ::testing::TestWithParam<TornCase> {};

TEST_P(TornSaves, LeaveTheFileOldOrNewOrSaySo) {
  const TornCase& c = GetParam();
  memory_terminal_reset("");
  reset_console();
  memory_file_reset(kOriginal.data(), kOriginal.size());
  DriverSession session;
  ASSERT_EQ(load_driver(session, "KALTO3.COD", "KALTO3.COD").result, LoadResult::kLoaded);
  for (const FileFault& f : c.faults) memory_file_add_fault(f);
  for (const Before& b : c.others) memory_file_before(b.call, b.nth, b.action);

  const std::string edit = c.edit ? kSampleEditKeys : "";
  memory_terminal_reset(edit + c.keys);
  reset_console();
  int status = main_menu(session);
  flush_output();
  EXPECT_EQ(memory_file_contents(), c.file);
  EXPECT_EQ(memory_terminal_errors(), c.errors);
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(memory_terminal_consumed(), edit.size() + c.keys.size());
  // The keys after the edit are all read at the menu's one prompt.
  EXPECT_TRUE(memory_terminal_output().ends_with("Enter selection: " + c.keys +
                                                 (c.keys.back() == 'Q' ? "\n\n" : "")));
  end_session(session);
}

// The first write stores 0x150 bytes and then fails with ENOSPC, leaving exactly the bytes of
// torn() for the undo to repair.
const FileFault kWriteCut{FileCall::kWrite, 1, ENOSPC, kCut};
// The load's open is the first; a save's first reopen the second.
constexpr unsigned kFirstReopen = 2;

INSTANTIATE_TEST_SUITE_P(
    Faults, TornSaves,
    ::testing::Values(
        TornCase{"WriteCutThenQuit", {kWriteCut}, {}, "WQ", kOriginal,
                 write_failed(ENOSPC) + kPutBack, 0},
        TornCase{"WriteCutThenSave", {kWriteCut}, {}, "WW", kEdited,
                 write_failed(ENOSPC) + kPutBack, 0},
        TornCase{"WriteFailsAtOnce", {{FileCall::kWrite, 1, ENOSPC, 0}}, {}, "WQ", kOriginal,
                 write_failed(ENOSPC) + kAsRead, 0},
        TornCase{"SyncFails", {{FileCall::kSync, 1, EIO}}, {}, "WQ", kOriginal,
                 write_failed(EIO) + kPutBack, 0},
        TornCase{"SyncFailsThenSave", {{FileCall::kSync, 1, EIO}}, {}, "WW", kEdited,
                 write_failed(EIO) + kPutBack, 0},
        TornCase{"UndoWriteFailsToo", {kWriteCut, {FileCall::kWrite, 2, EIO, 0}}, {}, "WQ", torn(),
                 write_failed(ENOSPC) + kNotPutBack + text(EIO) + kQuitTorn, 1},
        // Refused as a file made immutable meanwhile refuses it.
        TornCase{"UndoWriteRefused", {kWriteCut, {FileCall::kWrite, 2, EPERM, 0}}, {}, "WQ", torn(),
                 write_failed(ENOSPC) + kNotPutBack + text(EPERM) + kQuitTorn, 1},
        // Another program writes the file while the undo reads it back.
        TornCase{"ChangedWhileTheUndoReadsItBack", {kWriteCut}, {{FileCall::kRead, 4, change_in_place}},
                 "WQ", other_file(), write_failed(ENOSPC) + kNotPutBack + "\n" + kQuitTorn, 1},
        TornCase{"UndoWriteFailsThenSave", {kWriteCut, {FileCall::kWrite, 2, EIO, 0}}, {}, "WW",
                 kEdited, write_failed(ENOSPC) + kNotPutBack + text(EIO), 0},
        // The undo's rewind (the check's and the save's are the first two).
        TornCase{"UndoRewindFails", {kWriteCut, {FileCall::kRewind, 3, ESPIPE}}, {}, "WQ", torn(),
                 write_failed(ENOSPC) + kNotPutBack + text(ESPIPE) + kQuitTorn, 1},
        TornCase{"UndoSyncFails", {kWriteCut, {FileCall::kSync, 1, EIO}}, {}, "WQ", kOriginal,
                 write_failed(ENOSPC) + kNotPutBack + text(EIO) + kQuitTorn, 1},
        TornCase{"CloseFailsThenQuit", {{FileCall::kClose, 1, EIO}}, {}, "WQ", kEdited,
                 close_failed(EIO) + kQuitTorn, 1},
        TornCase{"CloseFailsThenSave", {{FileCall::kClose, 1, EIO}}, {}, "WW", kEdited,
                 close_failed(EIO), 0},
        TornCase{"CloseFailsAfterTheUndo", {kWriteCut, {FileCall::kClose, 1, EIO}}, {}, "WQ",
                 kOriginal, write_failed(ENOSPC) + close_failed(EIO) + kNotPutBack + "\n" + kQuitTorn,
                 1},
        TornCase{"ReopenFailsAfterTheUndo", {kWriteCut, {FileCall::kOpen, kFirstReopen, ENOENT}}, {}, "WWQ",
                 kOriginal,
                 write_failed(ENOSPC) + kPutBack + "\nCan't reopen KALTO3.COD to save it" +
                     text(ENOENT),
                 0},
        // The rewind before the write (the check's is the first).
        TornCase{"RewindFails", {{FileCall::kRewind, 2, ESPIPE}}, {}, "WQ", kOriginal,
                 write_failed(ESPIPE) + kAsRead, 0},
        TornCase{"ReadBackFails", {{FileCall::kRead, 2, EIO}}, {}, "WQ", kOriginal,
                 write_failed(EIO) + kAsRead, 0},
        // The open file's identity, taken by the load first, cannot be
        // taken for the check: nothing is written.
        TornCase{"IdentityFails", {{FileCall::kIdentity, 2, EIO}}, {}, "WQ", kOriginal,
                 write_failed(EIO) + kAsRead, 0},
        TornCase{"ReadBackAndCloseFail", {{FileCall::kRead, 2, EIO}, {FileCall::kClose, 1, EBADF}},
                 {}, "WQ", kOriginal, write_failed(EIO) + close_failed(EBADF) + kAsRead, 0},
        // The undo's own read-back, after the bytes went back: unconfirmed,
        // so not put back.
        TornCase{"UndoReadBackFails", {kWriteCut, {FileCall::kRead, 4, EIO}}, {}, "WQ", kOriginal,
                 write_failed(ENOSPC) + kNotPutBack + text(EIO) + kQuitTorn, 1},
        // The write moved nothing, and reading the file back to be sure of
        // that fails: nothing is known of it.
        TornCase{"NothingWrittenThenTheReadBackFails",
                 {{FileCall::kWrite, 1, ENOSPC, 0}, {FileCall::kRead, 4, EIO}}, {}, "WQ", kOriginal,
                 write_failed(ENOSPC) + kNotPutBack + text(EIO) + kQuitTorn, 1},
        TornCase{"UndoReadBackAndCloseFail",
                 {kWriteCut, {FileCall::kRead, 4, EIO}, {FileCall::kClose, 1, EBADF}}, {}, "WQ",
                 kOriginal,
                 write_failed(ENOSPC) + close_failed(EBADF) + kNotPutBack + "\n" + kQuitTorn, 1},
        // W with nothing edited writes the very bytes read: a failed flush,
        // and a failed close after it, leave nothing to put back.
        TornCase{"UneditedFlushFails", {{FileCall::kSync, 1, EIO}}, {}, "WQ", kOriginal,
                 write_failed(EIO) + kAsRead, 0, false},
        TornCase{"UneditedCloseFails", {{FileCall::kClose, 1, EIO}}, {}, "WQ", kOriginal,
                 close_failed(EIO), 0, false},
        TornCase{"UneditedFlushAndCloseFail", {{FileCall::kSync, 1, EIO}, {FileCall::kClose, 1, EIO}},
                 {}, "WQ", kOriginal, write_failed(EIO) + close_failed(EIO) + kAsRead, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    OtherPrograms, TornSaves,
    ::testing::Values(
        TornCase{"ChangedInPlaceThenQuit", {}, {{FileCall::kPathIdentity, 1, change_in_place}}, "WQ",
                 other_file(), kChanged, 0},
        TornCase{"FirstByteChangedInPlaceThenQuit", {}, {{FileCall::kPathIdentity, 1, change_first_byte}},
                 "WQ", first_byte_changed(), kChanged, 0},
        // Changed, then gone before it is read again.
        TornCase{"ChangedThenRemovedBeforeTheRead", {},
                 {{FileCall::kPathIdentity, 1, change_in_place}, {FileCall::kPathIdentity, 2, remove_file}},
                 "WQ", {}, kChangedOnly + "Can't read KALTO3.COD again" + text(ENOENT), 0},
        // The file read again cannot be told apart, or opened.
        TornCase{"ChangedThenItsIdentityFails", {{FileCall::kIdentity, 3, EIO}},
                 {{FileCall::kPathIdentity, 1, change_in_place}}, "WQ", other_file(),
                 kChangedOnly + "Can't read KALTO3.COD again" + text(EIO), 0},
        // Changed in place: read again through the open file, no reopen
        // that could fail (the other program may have made it read-only).
        TornCase{"ChangedInPlaceIsReadAgainWithoutAReopen", {{FileCall::kOpen, 2, EACCES}},
                 {{FileCall::kPathIdentity, 1, change_in_place}}, "WQ", other_file(), kChanged, 0},
        // The file renamed over the driver is held by another session.
        // Reading the changed file again fails at its length, its rewind
        // or its read, each with an error of its own: the one told is that
        // call's (the load's calls are the first; the check's rewind and
        // reads come next).
        TornCase{"ChangedThenItsLengthFails", {{FileCall::kLength, 2, EIO}},
                 {{FileCall::kPathIdentity, 1, change_in_place}}, "WQ", other_file(),
                 kChangedOnly + "Can't read KALTO3.COD again" + text(EIO), 0},
        TornCase{"ChangedThenItsRewindFails", {{FileCall::kRewind, 2, ESPIPE}},
                 {{FileCall::kPathIdentity, 1, change_in_place}}, "WQ", other_file(),
                 kChangedOnly + "Can't read KALTO3.COD again" + text(ESPIPE), 0},
        TornCase{"ChangedThenItsReadFails", {{FileCall::kRead, 4, ENXIO}},
                 {{FileCall::kPathIdentity, 1, change_in_place}}, "WQ", other_file(),
                 kChangedOnly + "Can't read KALTO3.COD again" + text(ENXIO), 0},
        TornCase{"ReplacedByAFileAnotherSessionHolds", {{FileCall::kLock, 2, EAGAIN}},
                 {{FileCall::kPathIdentity, 1, replace_by_rename}}, "WQ", other_file(),
                 kChangedOnly + "KALTO3.COD is now open in another kaltomod session\n", 0},
        TornCase{"ReplacedThenItsOpenFails", {{FileCall::kOpen, 2, EACCES}},
                 {{FileCall::kPathIdentity, 1, replace_by_rename}}, "WQ", other_file(),
                 kChangedOnly + "Can't read KALTO3.COD again" + text(EACCES), 0},
        TornCase{"ChangedInPlaceThenSave", {}, {{FileCall::kPathIdentity, 1, change_in_place}},
                 "WW", kEdited, kChanged, 0},
        TornCase{"ReplacedThenSave", {}, {{FileCall::kPathIdentity, 1, replace_by_rename}}, "WW",
                 kEdited, kChanged, 0},
        TornCase{"RemovedThenQuit", {}, {{FileCall::kPathIdentity, 1, remove_file}}, "WQ", {},
                 "\nCan't find KALTO3.COD to save it" + text(ENOENT), 0},
        // The reopen after a failed close meets another file.
        TornCase{"ReplacedAfterAFailedClose", {{FileCall::kClose, 1, EIO}},
                 {{FileCall::kOpen, kFirstReopen, replace_by_rename}}, "WWQ", other_file(),
                 close_failed(EIO) + kChanged, 0},
        TornCase{"ReplacedAfterAFailedCloseThenSave", {{FileCall::kClose, 1, EIO}},
                 {{FileCall::kOpen, kFirstReopen, replace_by_rename}}, "WWW", kEdited,
                 close_failed(EIO) + kChanged, 0},
        // Writing over the longer file fails at cutting it to the image's size.
        TornCase{"CutFailsOverTheOtherFile", {{FileCall::kSetLength, 1, EIO}},
                 {{FileCall::kPathIdentity, 1, change_in_place}}, "WWQ", other_file(),
                 kChanged + write_failed(EIO) + kPutBack, 0},
        // The cut to the image's size succeeds and the flush fails: all of
        // the longer file goes back, not only the image's length of it.
        TornCase{"FlushFailsAfterTheCutOverTheOtherFile", {{FileCall::kSync, 1, EIO}},
                 {{FileCall::kPathIdentity, 1, change_in_place}}, "WWQ", other_file(),
                 kChanged + write_failed(EIO) + kPutBack, 0},
        // The largest file a copy is held of: W again writes over it.
        TornCase{"ReplacedByTheLargestThenSave", {},
                 {{FileCall::kPathIdentity, 1, replace_by_largest}}, "WW", kEdited, kChanged, 0},
        // Over the longer file, the write puts nothing and the undo's first
        // read-back finds it changed again: all of it as read goes back, not
        // only the image's length of it.
        TornCase{"NothingWrittenOverTheOtherFileThenChanged", {{FileCall::kWrite, 1, ENOSPC, 0}},
                 {{FileCall::kPathIdentity, 1, change_in_place}, {FileCall::kRead, 7, change_again}},
                 "WWQ", other_file(), kChanged + write_failed(ENOSPC) + kPutBack, 0},
        // Over a shorter file the flush fails: the undo cuts the file back.
        TornCase{"FlushFailsOverAShorterFile", {{FileCall::kSync, 1, EIO}},
                 {{FileCall::kPathIdentity, 1, shorten}}, "WWQ", short_file(),
                 kChanged + write_failed(EIO) + kPutBack, 0},
        // Over a shorter file the flush fails, and the undo, its bytes put
        // back, cannot cut the file to its old length.
        TornCase{"FlushAndTheUndosCutFailOverAShorterFile",
                 {{FileCall::kSync, 1, EIO}, {FileCall::kSetLength, 2, EFBIG}},
                 {{FileCall::kPathIdentity, 1, shorten}}, "WWQ", short_file_over_edited(),
                 kChanged + write_failed(EIO) + kNotPutBack + text(EFBIG) + kQuitTorn, 1},
        // W again reads the changed file anew (the load's read is the first,
        // the change check's the second and third, to the end); it ends
        // early, cut by another program.
        TornCase{"TheChangedFileReadsShort", {},
                 {{FileCall::kPathIdentity, 1, change_in_place}, {FileCall::kRead, 4, shorten}}, "WQ",
                 short_file(),
                 "\nKALTO3.COD was changed by another program since kaltomod read it: nothing was "
                 "written\nCan't read KALTO3.COD again" + text(EIO),
                 0}),
    [](const auto& info) { return std::string(info.param.name); });


// --apply's save: the same faults and other programs, told in the commands'
// own words. Every line names the file, says what failed and what the file
// holds now; none speaks of W or Q, which a command has not got.
struct CommandSaveCase {
  const char* name;
  std::vector<FileFault> faults;
  std::vector<Before> others;
  Bytes file;
  // Empty stands for a save that succeeds; the test derives the exit status and the "Saved" line
  // from that.
  std::string errors;
};

void PrintTo(const CommandSaveCase& c, std::ostream* os) { *os << c.name; }

class CommandSaves : public ::testing::TestWithParam<CommandSaveCase> {};

// Begins each error line with the program's name and the path in its shown form, with a backslash,
// not the typed "D/KALTO3.COD".
const std::string kNamed = "kaltomod: D\\KALTO3.COD";

TEST_P(CommandSaves, SayWhatFailedAndWhatTheFileHolds) {
  const CommandSaveCase& c = GetParam();
  memory_terminal_reset("");
  reset_console();
  memory_file_reset(kOriginal.data(), kOriginal.size());
  const std::string table = "printer 5C 00\nprinter 9B 5C\n";
  memory_file_put_whole("t.map", Bytes(table.begin(), table.end()));
  CommandLine line;
  line.command = Command::kApply;
  line.apply = "t.map";
  TableEdits edits;
  ASSERT_EQ(read_apply_edits(line.apply, edits), 0);
  const DriverPath path{"D/KALTO3.COD", "D\\KALTO3.COD"};
  DriverSession session;
  ASSERT_EQ(load_driver(session, path.typed, path.shown).result, LoadResult::kLoaded);
  for (const FileFault& f : c.faults) memory_file_add_fault(f);
  for (const Before& b : c.others) memory_file_before(b.call, b.nth, b.action);

  int status = run_apply(session, path, line, edits);
  flush_output();
  EXPECT_EQ(memory_file_contents(), c.file);
  EXPECT_EQ(memory_terminal_errors(), c.errors);
  EXPECT_EQ(status, c.errors.empty() ? 0 : 1);
  const std::string changes =
      "printer 5C  5C -> 00  bslash\nprinter 9B  00 -> 5C  e-grave\n";
  EXPECT_EQ(memory_terminal_output(),
            c.errors.empty() ? changes + "Saved D\\KALTO3.COD.\n" : changes);
  end_session(session);
}

// These cases mirror the menu's faults, but the failing step is named: a failed sync reads "the
// flush to disk failed", where the menu gives the bare reason. CloseFails expects the edited bytes
// together with "unconfirmed", since the data was written but the close reported an error. In
// CloseFailsAfterTheUndo both failures are told before the line on what the file may hold, and
// that line carries no reason of its own.
INSTANTIATE_TEST_SUITE_P(
    Apply, CommandSaves,
    ::testing::Values(
        CommandSaveCase{"Saved", {}, {}, kEdited, ""},
        CommandSaveCase{"WriteFailsAtOnce", {{FileCall::kWrite, 1, ENOSPC, 0}}, {}, kOriginal,
                        kNamed + ": the write failed" + text(ENOSPC) + kNamed +
                            " still holds what kaltomod read\n"},
        CommandSaveCase{"WriteCut", {kWriteCut}, {}, kOriginal,
                        kNamed + ": the write failed" + text(ENOSPC) + kNamed +
                            " was put back as kaltomod read it\n"},
        CommandSaveCase{"SyncFails", {{FileCall::kSync, 1, EIO}}, {}, kOriginal,
                        kNamed + ": the flush to disk failed" + text(EIO) + kNamed +
                            " was put back as kaltomod read it\n"},
        CommandSaveCase{"UndoWriteFailsToo", {kWriteCut, {FileCall::kWrite, 2, EIO, 0}}, {}, torn(),
                        kNamed + ": the write failed" + text(ENOSPC) + kNamed +
                            " could not be put back as kaltomod read it and may hold part of the "
                            "changes" + text(EIO)},
        CommandSaveCase{"ReadBackFails", {{FileCall::kRead, 2, EIO}}, {}, kOriginal,
                        kNamed + ": reading it back failed" + text(EIO) + kNamed +
                            " still holds what kaltomod read\n"},
        CommandSaveCase{"CloseFails", {{FileCall::kClose, 1, EIO}}, {}, kEdited,
                        kNamed + ": the close failed" + text(EIO) + kNamed +
                            " now holds the new tables, unconfirmed\n"},
        CommandSaveCase{"CloseFailsAfterTheUndo", {kWriteCut, {FileCall::kClose, 1, EIO}}, {},
                        kOriginal,
                        kNamed + ": the write failed" + text(ENOSPC) + kNamed + ": the close failed" +
                            text(EIO) + kNamed +
                            " could not be put back as kaltomod read it and may hold part of the "
                            "changes\n"},
        CommandSaveCase{"ChangedInPlace", {}, {{FileCall::kPathIdentity, 1, change_in_place}},
                        other_file(),
                        kNamed + " was changed by another program since kaltomod read it: nothing "
                                 "was written\n"},
        CommandSaveCase{"Replaced", {}, {{FileCall::kPathIdentity, 1, replace_by_rename}},
                        other_file(),
                        kNamed + " was changed by another program since kaltomod read it: nothing "
                                 "was written\n"},
        CommandSaveCase{"Removed", {}, {{FileCall::kPathIdentity, 1, remove_file}}, {},
                        kNamed + ": can't open it to save it" + text(ENOENT)}),
    [](const auto& info) { return std::string(info.param.name); });


// A change in the file's last byte alone, the printer map ending there:
// written, and put back when the flush fails.
TEST(LastByte, AChangeThereIsWrittenAndPutBack) {
  SampleDriver driver;
  driver.printer_offset = 0x180;
  const Bytes original = make_sample_driver(driver);
  driver.printer_map[0x9F - 0x20] = 0x85;  // held by no other entry
  const Bytes edited = make_sample_driver(driver);
  ASSERT_EQ(std::mismatch(original.begin(), original.end(), edited.begin()).first,
            original.end() - 1);
  for (bool flush_fails : {false, true}) {
    SCOPED_TRACE(flush_fails ? "the flush fails" : "saved");
    memory_terminal_reset("");
    reset_console();
    memory_file_reset(original.data(), original.size());
    DriverSession session;
    ASSERT_EQ(load_driver(session, "KALTO3.COD", "KALTO3.COD").result, LoadResult::kLoaded);
    if (flush_fails) memory_file_add_fault({FileCall::kSync, 1, EIO});
    memory_terminal_reset(flush_fails ? "A85 9F\nQ\nWQ" : "A85 9F\nQ\nW");
    reset_console();
    EXPECT_EQ(main_menu(session), 0);
    flush_output();
    EXPECT_EQ(memory_file_contents(), flush_fails ? original : edited);
    EXPECT_EQ(memory_terminal_errors(), flush_fails ? write_failed(EIO) + kPutBack : "");
    end_session(session);
  }
}

// The change check reads the file back in pieces of kReadBackPiece bytes:
// a file that fills its last piece, or leaves one byte in it, is still the
// file as read, and W saves it.
TEST(ReadBack, EveryLastPieceIsCompared) {
  for (std::size_t size : {kReadBackPiece, kReadBackPiece + 1, 2 * kReadBackPiece - 1}) {
    SCOPED_TRACE(size);
    SampleDriver driver;
    driver.size = size;
    const Bytes original = make_sample_driver(driver);
    driver.printer_map[0x5C - 0x20] = 0;
    driver.printer_map[0x9B - 0x20] = 0x5C;
    const Bytes edited = make_sample_driver(driver);
    memory_terminal_reset("");
    reset_console();
    memory_file_reset(original.data(), original.size());
    DriverSession session;
    ASSERT_EQ(load_driver(session, "KALTO3.COD", "KALTO3.COD").result, LoadResult::kLoaded);
    memory_terminal_reset(std::string(kSampleEditKeys) + "W");
    reset_console();
    EXPECT_EQ(main_menu(session), 0);
    flush_output();
    EXPECT_EQ(memory_terminal_errors(), "");
    EXPECT_EQ(memory_file_contents(), edited);
    end_session(session);
  }
}

// A file system that gives no locks: the session goes on without one, and
// saves, also over a file that another program put at the path.
TEST(Locks, WithoutLocksTheSessionGoesOnAndSaves) {
  for (bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced" : "as read");
    memory_terminal_reset("");
    reset_console();
    memory_file_reset(kOriginal.data(), kOriginal.size());
    memory_file_set_locks(false);
    DriverSession session;
    ASSERT_EQ(load_driver(session, "KALTO3.COD", "KALTO3.COD").result, LoadResult::kLoaded);
    if (replaced) memory_file_before(FileCall::kPathIdentity, 1, replace_by_rename);
    memory_terminal_reset(std::string(kSampleEditKeys) + (replaced ? "WW" : "W"));
    reset_console();
    EXPECT_EQ(main_menu(session), 0);
    flush_output();
    EXPECT_EQ(memory_terminal_errors(), replaced ? kChanged : "");
    EXPECT_EQ(memory_file_contents(), kEdited);
    EXPECT_EQ(memory_file_calls(FileCall::kLock), replaced ? 2u : 1u);
    end_session(session);
  }
}

// A file that may be read but not written: the commands that only read
// load it, and a session that may save is told why it cannot, apart from a
// file that is not there.
TEST(LoadModes, AReadOnlyFileLoadsForReadingOnly) {
  memory_terminal_reset("");
  reset_console();
  memory_file_reset(kOriginal.data(), kOriginal.size());
  memory_file_set_writable(false);
  DriverSession writer;
  LoadReport refused = load_driver(writer, "KALTO3.COD", "KALTO3.COD", OpenMode::kReadWrite);
  EXPECT_EQ(refused.result, LoadResult::kCannotWrite);
  EXPECT_EQ(refused.error, EACCES);
  // A refused load must not keep the file open; end_session is still called on such a session.
  EXPECT_FALSE(file_is_open(writer.file));
  end_session(writer);
  DriverSession reader;
  ASSERT_EQ(load_driver(reader, "KALTO3.COD", "KALTO3.COD", OpenMode::kReadOnly).result,
            LoadResult::kLoaded);
  EXPECT_EQ(Bytes(reader.image.bytes, reader.image.bytes + reader.image.size), kOriginal);
  end_session(reader);
  // Counted since the reset above, so it covers both the refused load and the read-only one.
  EXPECT_EQ(memory_file_calls(FileCall::kWrite), 0u);

  // Not there: not found in either mode, and looked for once.
  memory_file_reset(kOriginal.data(), kOriginal.size());
  memory_file_remove();
  for (OpenMode mode : {OpenMode::kReadWrite, OpenMode::kReadOnly}) {
    DriverSession none;
    // A missing file gives kCannotOpen even for kReadWrite, which keeps it distinct from the
    // kCannotWrite of a file that is merely read-only.
    EXPECT_EQ(load_driver(none, "KALTO3.COD", "KALTO3.COD", mode).result, LoadResult::kCannotOpen);
    end_session(none);
  }
  // One open for each of the two modes. A load that tried again in another mode after finding
  // nothing would raise the count.
  EXPECT_EQ(memory_file_calls(FileCall::kOpen), 2u);
}

// Each way the load fails is its own result, told in its own words: a read
// that ends before the length taken, with or without an error, is a read
// error (the image is never what the read left of it); the length not
// taken, another session's lock, a file too large. One of the largest size
// loads.
TEST(LoadModes, EachFailureOfTheLoadIsToldAsItself) {
  SampleDriver largest;
  largest.size = 0xFFFF;
  const Bytes too_large(0x10000, 0x31);
  struct Case {
    const char* name;
    Bytes file;
    std::vector<FileFault> faults;
    void (*before_read)();
    LoadResult result;
    int error;
    std::string said;
  };
  const std::string eio = ": " + std::string(std::strerror(EIO)) + "\n";
  const Case cases[] = {
      {"cut by another program", kOriginal, {}, shorten, LoadResult::kShortRead, 0,
       "Error reading KALTO3.COD\n"},
      {"a failing read", kOriginal, {{FileCall::kRead, 1, EIO, 100}}, nullptr, LoadResult::kShortRead,
       EIO, "Error reading KALTO3.COD\n" + eio},
      {"the length not taken", kOriginal, {{FileCall::kLength, 1, EIO}}, nullptr,
       LoadResult::kNoMemory, EIO, "Insufficient memory" + eio},
      {"locked by another session", kOriginal, {{FileCall::kLock, 1, EAGAIN}}, nullptr,
       LoadResult::kLocked, 0, "KALTO3.COD is open in another kaltomod session; end that one first\n"},
      {"65,536 bytes", too_large, {}, nullptr, LoadResult::kTooLarge, 0,
       "KALTO3.COD is too large: a driver file is smaller than 64 KiB\n"},
      {"65,535 bytes", make_sample_driver(largest), {}, nullptr, LoadResult::kLoaded, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memory_terminal_reset("");
    reset_console();
    memory_file_reset(c.file.data(), c.file.size());
    for (const FileFault& f : c.faults) memory_file_add_fault(f);
    if (c.before_read) memory_file_before(FileCall::kRead, 1, c.before_read);
    DriverSession session;
    LoadReport r = load_driver(session, "KALTO3.COD", "KALTO3.COD");
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.error, c.error);
    if (r.result == LoadResult::kLoaded) {
      EXPECT_EQ(Bytes(session.image.bytes, session.image.bytes + session.image.size), c.file);
    }
    report_load(r, NotFoundTo::kStandardOutput, "KALTO3.COD");
    flush_output();
    EXPECT_EQ(memory_terminal_errors(), c.said);
    end_session(session);
  }
}

}  // namespace
