// Writes the seed corpora of the fuzz targets, all from synthetic drivers:
//   make_fuzz_corpus DIR   (DIR/load/, DIR/session/ and DIR/keys/, normally fuzz/corpus)
// Regression cases found by fuzzing are kept beside them by hand.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sample_driver.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string dir;
bool ok = true;

void put(const std::string& name, const Bytes& bytes) {
  std::string path = dir + "/" + name;
  if (!write_file(path, bytes)) {
    std::perror(path.c_str());
    ok = false;
  }
}

// A small driver whose tables end the file, to keep sessions short.
SampleDriver small_driver() {
  SampleDriver d;
  d.size = 0x100;
  d.graphics_offset = 0x60;
  d.printer_offset = 0x80;
  d.text = "Seed driver";
  return d;
}

// A driver whose tables lie over its fixed fields: the fields win, so the
// tables hold the version and the offsets there.
Bytes fields_over_tables(const SampleDriver& d) {
  Bytes bytes = make_sample_driver(d);
  bytes[24] = d.version_low;
  bytes[25] = d.version_high;
  bytes[26] = d.graphics_offset & 0xFF;
  bytes[27] = d.graphics_offset >> 8;
  bytes[28] = d.printer_offset & 0xFF;
  bytes[29] = d.printer_offset >> 8;
  return bytes;
}

// A session input: the save fault byte, the image's length, the image, keys.
Bytes session(std::uint8_t fault, const Bytes& image, const std::string& keys) {
  Bytes bytes(3 + image.size() + keys.size());
  bytes[0] = fault;
  bytes[1] = static_cast<std::uint8_t>(image.size() & 0xFF);
  bytes[2] = static_cast<std::uint8_t>(image.size() >> 8);
  std::copy(image.begin(), image.end(), bytes.begin() + 3);
  std::copy(keys.begin(), keys.end(), bytes.begin() + 3 + static_cast<std::ptrdiff_t>(image.size()));
  return bytes;
}

void load_seeds() {
  Bytes sample = make_sample_driver(SampleDriver{});
  put("sample", sample);
  put("empty", {});
  put("cut-before-version", Bytes(sample.begin(), sample.begin() + 20));
  put("cut-inside-offsets", Bytes(sample.begin(), sample.begin() + 27));
  put("cut-after-offsets", Bytes(sample.begin(), sample.begin() + 32));

  SampleDriver d;
  d.version_high = '2';
  put("wrong-version", make_sample_driver(d));

  d = SampleDriver{};
  d.graphics_offset = 0x1F8;
  put("graphics-outside", make_sample_driver(d));
  d = SampleDriver{};
  d.printer_offset = 0x180;
  put("printer-at-end", make_sample_driver(d));
  d.printer_offset = 0x181;
  put("printer-one-past", make_sample_driver(d));

  d = SampleDriver{};
  d.text = "";
  put("empty-text", make_sample_driver(d));

  // No '$' from the text to the end of the file.
  d = small_driver();
  Bytes no_dollar = make_sample_driver(d);
  for (std::size_t i = 37; i < no_dollar.size(); ++i)
    if (no_dollar[i] == '$') no_dollar[i] = '%';
  put("text-without-end", no_dollar);

  // Both tables over the fixed fields.
  d = small_driver();
  d.graphics_offset = 20;
  d.printer_offset = 0;
  put("tables-over-fields", fields_over_tables(d));
}

void session_seeds() {
  Bytes small = make_sample_driver(small_driver());
  put("quit", session(0, small, "Q"));
  put("assign-save", session(0, small, "A5C\n9B\nQ\nW"));
  put("assign-quit", session(0, small, "A5C 9B\nQ\nQ"));
  put("font-reference", session(0, small, "A?\nxq\nQ"));
  put("graphics-save", session(0, small, "B3C5\nqW"));
  put("bad-replies", session(0, small, "A1\nZZ\n5C\n123456\nGG\n20\nq\nB9100\n-1\n7F\nxQz"));
  put("end-in-reply", session(0, small, "A5C\n"));
  put("end-in-font-reference", session(0, small, "A?\n"));
  put("sample-edit-save", session(0, make_sample_driver(SampleDriver{}), "A41\n80\nQ\nB0DA\nqW"));

  // The graphics table over its own offset: item 6 moves it.
  SampleDriver d = small_driver();
  d.graphics_offset = 20;
  put("graphics-moves", session(0, fields_over_tables(d), "B630\n0AA\nqW"));

  // The printer map over the fixed fields: giving host code 3C a printer
  // code rewrites the map's own offset.
  d = small_driver();
  d.printer_offset = 0;
  put("printer-moves", session(0, fields_over_tables(d), "A40\n3C\n41\n3D\nQ\nW"));

  // Save faults (see save_fault in session_fuzzer.cpp): a failed write with
  // half the image written, a failed sync, a failed close, a failed reopen
  // after a failed write; each then saved again.
  const std::string edit_save_twice = "A5C\n9B\nQ\nWW";
  put("write-fails", session(0x82, small, edit_save_twice));
  put("sync-fails", session(0x03, small, edit_save_twice));
  put("close-fails", session(0x04, small, edit_save_twice));
  put("reopen-fails", session(0x05, small, "A5C\n9B\nQ\nWWW"));
  put("write-fails-then-quit", session(0x02, small, "WQ"));
  // Half the image written, then undone; a read back that fails.
  put("write-cut-then-quit", session(0x82, small, "A5C\n9B\nQ\nWQ"));
  put("read-back-fails", session(0x0F, small, "A5C\n9B\nQ\nWWQ"));
}

// A keys input: the flags (bit 0 UTF-8, bit 1 lines, then the width), the
// events (offset, what: 1 a stop and continue, 0 a pause) and the typing.
Bytes keys(bool utf8, bool lines, int columns, const Bytes& events, const std::string& typing) {
  Bytes b{static_cast<std::uint8_t>((utf8 ? 1 : 0) | (lines ? 2 : 0) | ((columns - 10) << 2)),
          static_cast<std::uint8_t>(events.size() / 2)};
  b.insert(b.end(), events.begin(), events.end());
  b.insert(b.end(), typing.begin(), typing.end());
  return b;
}

void keys_seeds() {
  put("menu-keys", keys(true, false, 73, {}, "ax\t\r\n\b\x07\xc3\xa9\xe4\xb8\xad\xff q"));
  put("menu-sequences", keys(true, false, 73, {4, 0, 9, 1},
                             "\x1b[A\x1bOP\x1b[15~\x1b[1;5B\x1bx\x1b\x1b\x1b"));
  put("menu-single-byte", keys(false, false, 73, {}, "\xe9\x9b\xa0\x1bOQ"));
  put("line-edits", keys(true, true, 73, {3, 1},
                         "5D\x7f" "C 9B\r4\xc3\xa9\x7f" "1\n\x15\x04" "12\x15" "3\r"));
  put("line-sequences", keys(true, true, 73, {2, 0}, "5\x1b[D\x1b\x1bOQC\n\xe4\xb8\xad\x08\r"));
  put("line-narrow", keys(true, true, 10, {}, "123456789\xe4\xb8\xad\n\x04"));
  put("line-single-byte", keys(false, true, 40, {}, "\xe9\x9b\t5\x01\n"));
  put("line-ends", keys(true, true, 73, {}, "5C"));
  // Found by fuzzing: the redraw after a continue took a single-byte
  // character set's letters for parts of UTF-8 characters.
  put("line-redraw-single-byte", keys(false, true, 46, {4, 1}, "\xc3\xff\xa9\x7f" "1\n"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_corpus DIR\n");
    return 2;
  }
  std::string root = argv[1];
  dir = root + "/load";
  std::filesystem::create_directories(dir);
  load_seeds();
  dir = root + "/session";
  std::filesystem::create_directories(dir);
  session_seeds();
  dir = root + "/keys";
  std::filesystem::create_directories(dir);
  keys_seeds();
  return ok ? 0 : 1;
}
