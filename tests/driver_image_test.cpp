// The driver image and its session on real files: what a load and a save
// return, and the table accessors on hand-made images.
#include "driver/driver_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/terminal_memory.h"
#include "driver/driver_save.h"
#include "run_program.h"
#include "sample_driver.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Works byte by byte on ASCII a to z only, whatever the locale: other bytes, those from 0x80 up
// included, stay as they are.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return s;
}

// A session loaded from a real file; ended when the test is done.
struct Loaded {
  DriverSession session;
  // Bound to the session declared just above it, so a copied Loaded would still refer to the image
  // of the one it was copied from. The tests build each one in place.
  DriverImage& image = session.image;
  LoadReport report;
  explicit Loaded(const std::string& path) {
    memory_terminal_reset("");
    reset_console();
    // The upper-cased path is only for show: the path as typed is opened.
    report = load_driver(session, path.c_str(), upper(path).c_str());
  }
  // Also runs when an ASSERT leaves the test early. The session may have failed to load or may
  // have closed its file in a save already; it is ended all the same.
  ~Loaded() { end_session(session); }
};

// Takes a plain function pointer, so the cases can pass only lambdas that capture nothing; null
// leaves the sample unchanged.
Bytes sample(void (*change)(SampleDriver&)) {
  SampleDriver d;
  if (change) change(d);
  return make_sample_driver(d);
}

struct LoadCase {
  const char* what;
  Bytes bytes;
  LoadResult result;
};

// The cases with two faults fix the order of the checks: 64 KiB with a wrong version counts as too
// large, so size comes before version. At 26 bytes the version byte (25) is there but the offset
// fields are not, and the graphics table is named first. At 29 bytes a graphics offset of 0 keeps
// that table inside, so that the printer map is the one refused. The end cases sit one byte apart:
// ten items from 0x200 - 10 fill bytes 502 to 511, from 0x200 - 9 the tenth would be byte 512.
TEST(LoadDriverImage, ChecksVersionSizeAndTables) {
  const LoadCase cases[] = {
      {"sample", sample(nullptr), LoadResult::kLoaded},
      {"byte 24 zero", sample([](SampleDriver& d) { d.version_low = 0x00; }), LoadResult::kLoaded},
      {"byte 24 0xFF", sample([](SampleDriver& d) { d.version_low = 0xFF; }), LoadResult::kLoaded},
      {"version 0x30", sample([](SampleDriver& d) { d.version_high = 0x30; }),
       LoadResult::kWrongVersion},
      {"version 0x32", sample([](SampleDriver& d) { d.version_high = 0x32; }),
       LoadResult::kWrongVersion},
      {"version 0xB1", sample([](SampleDriver& d) { d.version_high = 0xB1; }),
       LoadResult::kWrongVersion},
      {"version byte swapped with byte 24",
       sample([](SampleDriver& d) { d.version_low = 0x31; d.version_high = 0x30; }),
       LoadResult::kWrongVersion},
      {"empty file", {}, LoadResult::kWrongVersion},
      {"25 bytes", sample([](SampleDriver& d) { d.size = 25; }), LoadResult::kWrongVersion},
      {"26 bytes: offset fields cut off", sample([](SampleDriver& d) { d.size = 26; }),
       LoadResult::kGraphicsOutside},
      {"29 bytes: printer map offset cut off",
       sample([](SampleDriver& d) { d.size = 29; d.graphics_offset = 0; }),
       LoadResult::kPrinterOutside},
      {"graphics table ends at the last byte",
       sample([](SampleDriver& d) { d.graphics_offset = 0x200 - 10; }), LoadResult::kLoaded},
      {"graphics table one byte past the end",
       sample([](SampleDriver& d) { d.graphics_offset = 0x200 - 9; }),
       LoadResult::kGraphicsOutside},
      {"graphics table far outside", sample([](SampleDriver& d) { d.graphics_offset = 0xFFFF; }),
       LoadResult::kGraphicsOutside},
      {"printer map ends at the last byte",
       sample([](SampleDriver& d) { d.printer_offset = 0x200 - 128; }), LoadResult::kLoaded},
      {"printer map one byte past the end",
       sample([](SampleDriver& d) { d.printer_offset = 0x200 - 127; }),
       LoadResult::kPrinterOutside},
      {"printer map over its own offset field",
       sample([](SampleDriver& d) {
         // A map at 28 has its entries 0 and 1 in the bytes of its own offset field. They are
         // given the field's value, low byte 28 and high byte 0, so the offset reads 28 whichever
         // of the two the sample writes last.
         d.printer_offset = 28;
         d.printer_map[0] = 28;
         d.printer_map[1] = 0;
       }),
       LoadResult::kLoaded},
      {"65535 bytes, printer map at the very end",
       sample([](SampleDriver& d) { d.size = 0xFFFF; d.printer_offset = 0xFFFF - 128; }),
       LoadResult::kLoaded},
      {"64 KiB", sample([](SampleDriver& d) { d.size = 0x10000; }), LoadResult::kTooLarge},
      {"64 KiB and a wrong version",
       sample([](SampleDriver& d) { d.size = 0x10000; d.version_high = 0; }),
       LoadResult::kTooLarge},
      {"200000 bytes", sample([](SampleDriver& d) { d.size = 200000; }), LoadResult::kTooLarge},
  };
  TempDir dir;
  for (const LoadCase& c : cases) {
    // In lower case on purpose: where file names are case-sensitive, opening the upper-cased path
    // instead would find nothing.
    std::string path = dir.file("kalto3.cod");
    ASSERT_TRUE(write_file(path, c.bytes));
    Loaded loaded(path);
    EXPECT_EQ(loaded.report.result, c.result) << c.what;
    // A file refused for its contents is told by the result alone; the error number is for calls
    // that failed, as in CannotOpenWhatIsNoRegularFile.
    EXPECT_EQ(loaded.report.error, 0) << c.what << ": no call failed";
    // The image is compared only after a successful load; for a refused file this test asks
    // nothing of it.
    if (c.result == LoadResult::kLoaded) {
      ASSERT_EQ(loaded.image.size, c.bytes.size()) << c.what;
      EXPECT_EQ(Bytes(loaded.image.bytes, loaded.image.bytes + loaded.image.size), c.bytes)
          << c.what;
    }
    EXPECT_EQ(read_file(path), c.bytes) << c.what << ": loading changed the file";
  }
}

TEST(LoadDriverImage, CannotOpenWhatIsNoRegularFile) {
  TempDir dir;
  // A directory under the driver's name: it exists, but must be refused like the two missing
  // paths, with an error number and no file left open.
  std::filesystem::create_directory(dir.file("KALTO3.COD"));
  for (const std::string& path : {dir.file("missing.cod"), dir.file("no/KALTO3.COD"),
                                  dir.file("KALTO3.COD")}) {
    Loaded loaded(path);
    EXPECT_EQ(loaded.report.result, LoadResult::kCannotOpen) << path;
    EXPECT_NE(loaded.report.error, 0) << path;
    EXPECT_FALSE(file_is_open(loaded.session.file)) << path;
  }
}

// A hand-made image inside a larger buffer: the guard bytes around it show
// any read (they are not 0) or write outside the image.
struct Guarded {
  // Wide enough for the tables that run partly over the end: the graphics case reaches 4 bytes
  // past the image, the printer case 28.
  static constexpr std::size_t kGuard = 256;
  static constexpr std::uint8_t kGuardByte = 0xEE;
  Bytes buffer;
  // Its bytes point into buffer, so a Guarded must stay where it was built: a copy's image would
  // still use the first one's buffer.
  DriverImage image;
  // (Filled, then copied into: GCC 12 at -O3 takes inserts into a vector of
  // the guard's size for accesses out of its bounds.)
  explicit Guarded(const Bytes& bytes) : buffer(kGuard + bytes.size() + kGuard, kGuardByte) {
    std::copy(bytes.begin(), bytes.end(), buffer.begin() + kGuard);
    image.bytes = buffer.data() + kGuard;
    // The size field has 16 bits, so an image here can have 65535 bytes at most; longer ones would
    // be cut without notice.
    image.size = static_cast<std::uint16_t>(bytes.size());
  }
  bool guards_intact() const {
    for (std::size_t i = 0; i < buffer.size(); ++i)
      if ((i < kGuard || i >= kGuard + image.size) && buffer[i] != kGuardByte) return false;
    return true;
  }
  std::uint8_t at(std::size_t i) const { return image.bytes[i]; }
};

// The filler runs from 0x40 to 0x7F and repeats every 64 bytes, so it is never 0 (the answer for
// outside), 0x0F (what the table test writes) or the guard byte. Byte 0xFA, for one, holds 0x40 +
// 0x3A = 0x7A.
Bytes image_bytes(std::size_t size, std::uint16_t graphics_offset, std::uint16_t printer_offset) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(0x40 + i % 0x40);
  auto put = [&](std::size_t i, std::uint8_t v) {
    // Lets a short image end in the middle of a field: with 27 bytes, the graphics offset has its
    // low byte and no high byte.
    if (i < size) bytes[i] = v;
  };
  put(25, kVersionByte);
  put(26, graphics_offset & 0xFF);
  put(27, graphics_offset >> 8);
  put(28, printer_offset & 0xFF);
  put(29, printer_offset >> 8);
  return bytes;
}

struct TableCase {
  const char* what;
  Bytes bytes;
  // For a graphics table at 0xFA in 0x100 bytes this is 6: items 0 to 5 are bytes 0xFA to 0xFF.
  int first_outside;  // items or entries from here on lie outside the image
};

TEST(TableAccess, ReadsAndWritesOnlyInsideTheImage) {
  const TableCase graphics_cases[] = {
      {"inside", image_bytes(0x100, 0x40, 0x80), kGraphicsItems},
      {"partly outside", image_bytes(0x100, 0xFA, 0x80), 6},
      {"far outside", image_bytes(0x100, 0xFFF0, 0x80), 0},
      {"offset field cut off", image_bytes(27, 0x00, 0x00), 0},
      {"image too short for any field", image_bytes(20, 0, 0), 0},
  };
  for (const TableCase& c : graphics_cases) {
    Guarded g(c.bytes);
    // Both bytes of the field, 26 and 27, must be there. Without them the 0 is only a filler,
    // since such cases have no item inside.
    std::size_t offset = c.bytes.size() >= 28 ? c.bytes[26] | c.bytes[27] << 8 : 0;
    // Starts one below the first item and ends one past the last. Each item is read before it is
    // written, and the tables here lie clear of the offset fields, so the original bytes remain
    // the right answer for the reads.
    for (int k = -1; k <= kGraphicsItems; ++k) {
      bool inside = k >= 0 && k < c.first_outside;
      EXPECT_EQ(graphics_code(g.image, k), inside ? c.bytes[offset + k] : 0) << c.what << " " << k;
      // Called for the outside items too, where it must do nothing; the whole image and the guards
      // are compared after the loop.
      set_graphics_code(g.image, k, 0x0F);
      if (inside) {
        EXPECT_EQ(g.at(offset + k), 0x0F) << c.what << " " << k;
      }
    }
    // Item 10 and -1 are no items even where bytes lie there.
    Bytes expected = c.bytes;
    for (int k = 0; k < c.first_outside; ++k) expected[offset + k] = 0x0F;
    EXPECT_EQ(Bytes(g.image.bytes, g.image.bytes + g.image.size), expected) << c.what;
    EXPECT_TRUE(g.guards_intact()) << c.what;
  }

  const TableCase printer_cases[] = {
      {"inside", image_bytes(0x100, 0x40, 0x60), kPrinterEntries},
      {"partly outside", image_bytes(0x100, 0x40, 0x100 - 100), 100},
      {"far outside", image_bytes(0x100, 0x40, 0xFF80), 0},
      {"offset field cut off", image_bytes(29, 0, 0), 0},
  };
  for (const TableCase& c : printer_cases) {
    Guarded g(c.bytes);
    // As for the graphics table, but the field is bytes 28 and 29, so 30 bytes are needed.
    std::size_t offset = c.bytes.size() >= 30 ? c.bytes[28] | c.bytes[29] << 8 : 0;
    for (int i = -1; i <= kPrinterEntries; ++i) {
      bool inside = i >= 0 && i < c.first_outside;
      EXPECT_EQ(printer_entry(g.image, i), inside ? c.bytes[offset + i] : 0) << c.what << " " << i;
      set_printer_entry(g.image, i, 0x0F);
    }
    Bytes expected = c.bytes;
    for (int i = 0; i < c.first_outside; ++i) expected[offset + i] = 0x0F;
    EXPECT_EQ(Bytes(g.image.bytes, g.image.bytes + g.image.size), expected) << c.what;
    EXPECT_TRUE(g.guards_intact()) << c.what;
  }
}

// The accessors must take the offset from the image on every call. One that remembered it would
// pass the tests with fixed tables and fail here, where a write to an entry changes the offset
// itself.
TEST(TableAccess, ATableOverItsOwnOffsetFieldMovesWhenEdited) {
  // The graphics table starts at its own offset field, the printer map at its.
  Guarded g(image_bytes(0x200, 26, 28));
  ASSERT_EQ(printer_entry(g.image, 1), 0);  // byte 29, the offset's high byte

  // Entry 0 is byte 28, the offset's low byte; the high byte is 0, so the offset goes from 28 to
  // 0x0080.
  set_printer_entry(g.image, 0, 0x80);  // the map now lies at 0x80
  EXPECT_EQ(g.at(28), 0x80);
  EXPECT_EQ(printer_entry(g.image, 5), g.at(0x85));
  // The same entry again, but now it is byte 0x80: byte 28 keeps the value of the first write.
  set_printer_entry(g.image, 0, 0x11);
  EXPECT_EQ(g.at(28), 0x80);
  EXPECT_EQ(g.at(0x80), 0x11);

  // Item 1 is byte 27, the high byte; the low byte is still 26, or 0x1A, which makes 0xFF1A in an
  // image of 0x200 bytes.
  set_graphics_code(g.image, 1, 0xFF);  // the table now lies at 0xFF1A, outside
  EXPECT_EQ(g.at(27), 0xFF);
  for (int k = 0; k < kGraphicsItems; ++k) {
    EXPECT_EQ(graphics_code(g.image, k), 0) << k;
    set_graphics_code(g.image, k, 0x22);
  }
  // None of the ten writes landed: at the old offset, they would have put 0x22 into bytes 26 to
  // 35.
  EXPECT_EQ(g.at(26), 26);
  EXPECT_EQ(g.at(27), 0xFF);
  EXPECT_TRUE(g.guards_intact());
}

struct TextCase {
  const char* what;
  std::string bytes;  // the image from offset 37 on
  std::string text;
};

TEST(DriverText, RunsToTheFirstDollarOrTheEndOfTheImage) {
  const TextCase cases[] = {
      {"dollar first", "$abc", ""},
      {"up to the first dollar", "abc$def$", "abc"},
      {"no dollar", "abc\x1b\xff", "abc\x1b\xff"},
      {"image ends at the text", "", ""},
  };
  for (const TextCase& c : cases) {
    // The image is cut exactly where the text begins, so the case's bytes become the text; an
    // empty case leaves an image with no byte of text.
    Bytes bytes = image_bytes(kDriverTextAt, 0, 0);
    bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
    Guarded g(bytes);
    DriverText text = driver_text(g.image);
    // Built from pointer and length, as no zero byte ends the text. The guard after the image
    // holds no dollar, so a search that ran past the end would give a longer text and fail.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.bytes), text.length), c.text)
        << c.what;
  }
  Guarded shorter(image_bytes(20, 0, 0));
  EXPECT_EQ(driver_text(shorter.image).length, 0u);
}

TEST(SaveDriverImage, WritesTheImageOverTheSameBytes) {
  TempDir dir;
  SampleDriver d;
  d.size = 0x1234;  // room after the tables that no editor touches
  const Bytes original = make_sample_driver(d);
  std::string path = dir.file("KALTO3.COD");

  struct Edit {
    int printer_entry, graphics_item;  // -1: none
  };
  // The first round saves an untouched image, the second changes the last graphics item and a
  // printer entry. Each starts from a newly written file, so nothing carries over.
  for (Edit edit : {Edit{-1, -1}, Edit{0x7B, 9}}) {
    ASSERT_TRUE(write_file(path, original));
    Loaded loaded(path);
    ASSERT_EQ(loaded.report.result, LoadResult::kLoaded);
    Bytes expected = original;
    // One test serves both members, since the edits either set both or neither.
    if (edit.printer_entry >= 0) {
      set_printer_entry(loaded.image, edit.printer_entry, 0x5C);
      expected[d.printer_offset + edit.printer_entry] = 0x5C;
      set_graphics_code(loaded.image, edit.graphics_item, 0x2A);
      expected[d.graphics_offset + edit.graphics_item] = 0x2A;
    }
    SaveReport saved = save_driver(loaded.session);
    EXPECT_EQ(saved.result, SaveResult::kSaved);
    EXPECT_EQ(saved.error, 0);
    EXPECT_EQ(saved.undo, Undo::kNone);
    // A successful save closes the file itself, before the session is ended.
    EXPECT_FALSE(file_is_open(loaded.session.file));
    EXPECT_EQ(read_file(path), expected) << "edited: " << (edit.printer_entry >= 0);
  }
}

// The change check's checksum of a file too long to hold is CRC-32, the
// same over any split into pieces: its check value, and two halves.
TEST(SaveDriverImage, TheChecksumOfALongFileIsCrc32) {
  const std::string text = "123456789";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // checksum_add only carries the running value on: the caller starts it with all bits set and
  // inverts the final one. Inverting between pieces would spoil the result.
  EXPECT_EQ(~checksum_add(0xFFFFFFFFu, bytes, text.size()), 0xCBF43926u);
  EXPECT_EQ(~checksum_add(checksum_add(0xFFFFFFFFu, bytes, 4), bytes + 4, 5), 0xCBF43926u);
  // No bytes leave the running value as it was, and all bits set inverts to 0.
  EXPECT_EQ(~checksum_add(0xFFFFFFFFu, bytes, 0), 0u);
}

// Another program's change between load and save: the first save writes
// nothing and takes the file as it is now as read; the next one writes
// exactly the image, at its size.
TEST(SaveDriverImage, AFileChangedMeanwhileIsWrittenOnlyOnTheSecondSave) {
  // The three changes call for different things: the longer file must lose its 3 extra bytes in
  // the second save, the shorter one must grow back from 100, and the one of equal length can be
  // told only by its contents.
  const Bytes original = make_sample_driver(SampleDriver{});
  Bytes longer = original;
  longer.resize(original.size() + 3, 0xAB);
  longer[0] = 0x99;
  const Bytes shorter(original.begin(), original.begin() + 100);
  Bytes same_length = original;
  same_length[300] ^= 0xFF;
  const Bytes* changes[] = {&longer, &shorter, &same_length};
  for (const Bytes* other : changes) {
    SCOPED_TRACE(other->size());
    TempDir dir;
    std::string path = dir.file("KALTO3.COD");
    ASSERT_TRUE(write_file(path, original));
    Loaded loaded(path);
    ASSERT_EQ(loaded.report.result, LoadResult::kLoaded);
    // Written while the session is still open, as another program would.
    ASSERT_TRUE(write_file(path, *other));
    set_printer_entry(loaded.image, 0, 0x21);
    // Built from the original, not from the other program's bytes: the reread must leave the
    // edited image alone, and the second save puts it over the other change.
    Bytes expected = original;
    expected[SampleDriver{}.printer_offset] = 0x21;

    SaveReport first = save_driver(loaded.session);
    EXPECT_EQ(first.result, SaveResult::kChanged);
    EXPECT_EQ(first.reread, Reread::kDone);
    EXPECT_EQ(read_file(path), *other);
    // The changed file now counts as the one read, which is why the next save goes through without
    // a second refusal.
    EXPECT_TRUE(driver_file_as_read(loaded.session));
    EXPECT_EQ(save_driver(loaded.session).result, SaveResult::kSaved);
    EXPECT_EQ(read_file(path), expected);
  }
}

TEST(LoadDriverImage, ASecondSessionOnTheFileIsRefused) {
  TempDir dir;
  std::string path = dir.file("KALTO3.COD");
  ASSERT_TRUE(write_file(path, make_sample_driver(SampleDriver{})));
  Loaded first(path);
  ASSERT_EQ(first.report.result, LoadResult::kLoaded);
  // The first session must still be alive here, for it is what holds the file. The refusal is a
  // result of its own, with no error number.
  Loaded second(path);
  EXPECT_EQ(second.report.result, LoadResult::kLocked);
  EXPECT_EQ(second.report.error, 0);
}

}  // namespace
