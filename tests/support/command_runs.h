// What the commands' end-to-end tests share: a sample driver in a temp
// directory, the built kaltomod run in a locale, and small text helpers.
#pragma once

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

#include "font_names.h"
#include "run_program.h"
#include "sample_driver.h"
#include "sample_edit.h"
#include "screens.h"
using Bytes = std::vector<std::uint8_t>;

inline const char* name(int host) { return kFontNames[host - 0x20]; }
inline bool is_letter(int host) { return host >= 0x81 && host <= 0x9F && host != 0x8A && host != 0x8D; }
inline bool has_char(int host) { return (host >= 0x20 && host <= 0x7E) || is_letter(host); }

inline std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return s;
}

inline std::string hex2(unsigned v) {
  char t[4];
  std::snprintf(t, sizeof t, "%02X", v);
  return t;
}

inline std::string pad(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// Text as UTF-16 behind its byte order mark, in either byte order.
inline std::string utf16(const std::u16string& text, bool little) {
  std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t unit : text) {
    char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += little ? low : high;
    out += little ? high : low;
  }
  return out;
}

inline std::u16string widened(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

inline std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// A sample driver in a temp directory.
struct Driver {
  TempDir dir;
  std::string path = dir.file("KALTO3.COD");
  Bytes original;
  explicit Driver(const SampleDriver& d = {}) : original(make_sample_driver(d)) {
    if (!write_file(path, original)) throw std::runtime_error("cannot write " + path);
  }
  explicit Driver(const Bytes& bytes) : original(bytes) {
    if (!write_file(path, original)) throw std::runtime_error("cannot write " + path);
  }
  Bytes now() const { return read_file(path); }
  std::string shown() const { return upper(dir.path) + "\\KALTO3.COD"; }
  std::string table(const std::string& name, const std::string& text) const {
    std::string file = dir.file(name);
    write_file(file, Bytes(text.begin(), text.end()));
    return file;
  }
  // The file as it stands, with when it was last changed.
  struct State {
    Bytes bytes;
    long long mtime_ns;
    bool operator==(const State&) const = default;
  };
  State state() const {
    struct stat st {};
    stat(path.c_str(), &st);
    return {now(), st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  }
};

inline RunResult run(const std::vector<std::string>& args, const std::string& locale = "C",
              const std::string& cwd = "") {
  RunOptions options;
  options.args = args;
  options.cwd = cwd;
  options.wrapper = {"env", "LC_ALL=" + locale};
  return run_kaltomod(options);
}

// The sample driver's tables with a few entries set.
inline SampleDriver odd_driver() {
  SampleDriver d;
  d.printer_map[0x41 - 0x20] = 0x5C;  // host 41 and host 5C share 5C
  d.printer_map[0x9B - 0x20] = 0x5C;  // and host 9B
  d.printer_map[0x30 - 0x20] = 0x00;  // no code
  d.printer_map[0x31 - 0x20] = 0xF5;  // above the grid
  d.printer_map[0x32 - 0x20] = 0x1B;  // below it: ESC
  d.printer_map[0x81 - 0x20] = 0x61;  // a-ring as a
  d.printer_map[0x82 - 0x20] = 0xFF;
  d.printer_map[0x83 - 0x20] = 0xFF;  // two above EF
  d.graphics = {0x00, 0xFF, 0x01, 0x1B, 0x7F, 0x0A, 0x41, 0x41, 0x0D, 0x80};
  return d;
}

// The line that offers a preset for a name near its own.
inline std::string near(const std::string& name) {
  return "kaltomod: did you mean " + name + "? (kaltomod --presets lists the presets)";
}

// The ten graphics items, as the screens name them.
inline const char* const kItemNames[10] = {
    "Bottom Left Elbow (3:00 clock face)", "Bottom Right Elbow (9:00 clock face)",
    "Top Left Elbow (3:30 clock face)",    "Top Right Elbow (9:30 clock face)",
    "Horizontal segment",                  "Vertical segment",
    "Top brace (3:30 clock face)",         "Bottom brace (3:00 clock face)",
    "Bullet symbol",                       "Panel separator",
};
