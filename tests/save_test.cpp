// Torn saves: faults on the in-memory driver file, and another program's
// changes to it, met by W at the real main menu and by --apply. Each case
// checks the file's bytes afterwards, everything said on standard error and
// the exit status. The same cases run natively and, for the Windows build,
// under Wine.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "app/apply_command.h"
#include "app/command_line.h"
#include "app/main_menu.h"
#include "console/console.h"
#include "console/terminal_memory.h"
#include "driver/driver_save.h"
#include "driver/driver_session.h"
#include "files/file_memory.h"
#include "sample_edit.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kOriginal = make_sample_driver(SampleDriver{});
const Bytes kEdited = sample_driver_edited();
// The image's first bytes up to past the first edited one (0x13C) and
// before the second (0x17B): a write cut there leaves neither file.
constexpr std::size_t kCut = 0x150;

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
std::string write_failed(int error) { return "\n" + text(error); }
std::string close_failed(int error) { return "Can't close output file\n." + text(error); }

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
  int status = main_menu(session, "KALTO3.COD");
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
        TornCase{"UndoWriteFailsThenSave", {kWriteCut, {FileCall::kWrite, 2, EIO, 0}}, {}, "WW",
                 kEdited, write_failed(ENOSPC) + kNotPutBack + text(EIO), 0},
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
        TornCase{"ReadBackFails", {{FileCall::kRead, 2, EIO}}, {}, "WQ", kOriginal,
                 write_failed(EIO) + kAsRead, 0},
        // W with nothing edited writes the very bytes read: a failed flush,
        // and a failed close after it, leave nothing to put back.
        TornCase{"UneditedFlushFails", {{FileCall::kSync, 1, EIO}}, {}, "WQ", kOriginal,
                 write_failed(EIO) + kAsRead, 0, false},
        TornCase{"UneditedFlushAndCloseFail", {{FileCall::kSync, 1, EIO}, {FileCall::kClose, 1, EIO}},
                 {}, "WQ", kOriginal, write_failed(EIO) + close_failed(EIO) + kAsRead, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    OtherPrograms, TornSaves,
    ::testing::Values(
        TornCase{"ChangedInPlaceThenQuit", {}, {{FileCall::kPathIdentity, 1, change_in_place}}, "WQ",
                 other_file(), kChanged, 0},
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
  std::string errors;
};

void PrintTo(const CommandSaveCase& c, std::ostream* os) { *os << c.name; }

class CommandSaves : public ::testing::TestWithParam<CommandSaveCase> {};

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
    EXPECT_EQ(main_menu(session, "KALTO3.COD"), 0);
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
  EXPECT_FALSE(file_is_open(writer.file));
  end_session(writer);
  DriverSession reader;
  ASSERT_EQ(load_driver(reader, "KALTO3.COD", "KALTO3.COD", OpenMode::kReadOnly).result,
            LoadResult::kLoaded);
  EXPECT_EQ(Bytes(reader.image.bytes, reader.image.bytes + reader.image.size), kOriginal);
  end_session(reader);
  EXPECT_EQ(memory_file_calls(FileCall::kWrite), 0u);

  // Not there: not found in either mode, and looked for once.
  memory_file_reset(kOriginal.data(), kOriginal.size());
  memory_file_remove();
  for (OpenMode mode : {OpenMode::kReadWrite, OpenMode::kReadOnly}) {
    DriverSession none;
    EXPECT_EQ(load_driver(none, "KALTO3.COD", "KALTO3.COD", mode).result, LoadResult::kCannotOpen);
    end_session(none);
  }
  EXPECT_EQ(memory_file_calls(FileCall::kOpen), 2u);
}

// A file made too long to hold a copy of by another program: the save that
// finds it takes its length and checksum, read in pieces; a rewind or read
// that fails then is told (Reread::kFailed) and the next save finds the
// change again. A failing rewind or read of the next check is a failed read
// back, nothing written; the save after that writes the image and cuts the
// file to it.
TEST(LongFile, AFailedReadOfItsChecksumWritesNothing) {
  // As many bytes past a whole number of the read back's pieces (4 KiB,
  // 512 bytes on DOS) as the image has.
  const Bytes longer(16 * 4096 + kOriginal.size(), 0x5A);
  for (FileCall call : {FileCall::kRewind, FileCall::kRead}) {
    for (bool at_reread : {true, false}) {
      SCOPED_TRACE(std::string(call == FileCall::kRead ? "read" : "rewind") +
                   (at_reread ? " at the reread" : " at the check"));
      memory_terminal_reset("");
      reset_console();
      memory_file_reset(kOriginal.data(), kOriginal.size());
      DriverSession session;
      ASSERT_EQ(load_driver(session, "KALTO3.COD", "KALTO3.COD").result, LoadResult::kLoaded);
      memory_file_change(longer);
      // The first save's check reads the file back once before the reread.
      if (at_reread) memory_file_add_fault({call, memory_file_calls(call) + 2, EIO});
      SaveReport first = save_driver(session);
      EXPECT_EQ(first.result, SaveResult::kChanged);
      if (at_reread) {
        EXPECT_EQ(first.reread, Reread::kFailed);
        EXPECT_EQ(first.reread_error, EIO);
        first = save_driver(session);
        EXPECT_EQ(first.result, SaveResult::kChanged);
      }
      ASSERT_EQ(first.reread, Reread::kDone);
      if (!at_reread) {
        memory_file_add_fault({call, memory_file_calls(call) + 1, EIO});
        SaveReport failed = save_driver(session);
        EXPECT_EQ(failed.result, SaveResult::kWriteFailed);
        EXPECT_EQ(failed.step, SaveStep::kReadBack);
        EXPECT_EQ(failed.error, EIO);
        EXPECT_EQ(failed.undo, Undo::kUntouched);
      }
      EXPECT_EQ(memory_file_contents(), longer);
      EXPECT_TRUE(driver_file_as_read(session));
      EXPECT_EQ(save_driver(session).result, SaveResult::kSaved);
      EXPECT_EQ(memory_file_contents(), kOriginal);
      end_session(session);
    }
  }
}

}  // namespace
