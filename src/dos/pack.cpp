// Packs the linked KALTOMOD image for unpack.S: a host tool run by
// scripts/build-dos, not part of the program.
//
// The stream is LZSS. Before each group of eight items comes a byte of
// flags, high bit first: 1 is a literal byte, 0 a match, which is a
// little-endian word: the distance back (1..4095) in its low 12 bits,
// the length less 3 (3..18) in its high 4. A match word whose distance is
// 0 ends the stream. Parsing is optimal for that format (cheapest path
// over the whole image, found from the end), so the output depends only
// on the input.
//
// Usage: pack IMAGE PACKED: both files raw bytes.

#include <cstdio>
#include <vector>

namespace {

constexpr int kMaxDistance = 4095;
constexpr int kMinLength = 3;
constexpr int kMaxLength = 18;

bool read_file(const char* path, std::vector<unsigned char>& bytes) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
  bool ok = !std::ferror(f);
  (void)std::fclose(f);  // read-only: nothing to lose
  return ok;
}

struct Step {
  long cost = 0;  // bits from here to the end
  int length = 1; // 1: a literal
  int distance = 0;
};

std::vector<Step> parse(const std::vector<unsigned char>& in) {
  const int n = static_cast<int>(in.size());
  std::vector<Step> steps(n + 1);
  for (int i = n - 1; i >= 0; i--) {
    Step best{9 + steps[i + 1].cost, 1, 0};
    int start = i > kMaxDistance ? i - kMaxDistance : 0;
    for (int from = i - 1; from >= start; from--) {
      int length = 0;
      while (length < kMaxLength && i + length < n && in[from + length] == in[i + length]) length++;
      for (int l = kMinLength; l <= length; l++) {
        long cost = 17 + steps[i + l].cost;
        if (cost < best.cost) best = {cost, l, i - from};
      }
    }
    steps[i] = best;
  }
  return steps;
}

struct Stream {
  std::vector<unsigned char> bytes;
  size_t flags = 0;  // where the flag byte of the current group is
  int used = 8;      // its flags given so far
};

void put_flag(Stream& s, bool literal) {
  if (s.used == 8) {
    s.flags = s.bytes.size();
    s.bytes.push_back(0);
    s.used = 0;
  }
  if (literal) s.bytes[s.flags] |= static_cast<unsigned char>(0x80 >> s.used);
  s.used++;
}

void put_word(Stream& s, unsigned value) {
  s.bytes.push_back(static_cast<unsigned char>(value & 0xFF));
  s.bytes.push_back(static_cast<unsigned char>(value >> 8));
}

// The decoder's loop, to check the stream before it is written.
bool unpacks_to(const std::vector<unsigned char>& packed, const std::vector<unsigned char>& image) {
  std::vector<unsigned char> out;
  size_t at = 0;
  unsigned flags = 0;
  int left = 0;
  for (;;) {
    if (left == 0) {
      if (at >= packed.size()) return false;
      flags = packed[at++];
      left = 8;
    }
    bool literal = flags & 0x80;
    flags <<= 1;
    left--;
    if (literal) {
      if (at >= packed.size()) return false;
      out.push_back(packed[at++]);
      continue;
    }
    if (at + 2 > packed.size()) return false;
    unsigned token = packed[at] | packed[at + 1] << 8;
    at += 2;
    unsigned distance = token & 0xFFF;
    if (distance == 0) break;
    if (distance > out.size()) return false;
    for (unsigned k = 0; k < (token >> 12) + kMinLength; k++) out.push_back(out[out.size() - distance]);
  }
  return at == packed.size() && out == image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    (void)std::fprintf(stderr, "usage: pack IMAGE PACKED\n");
    return 2;
  }
  std::vector<unsigned char> image;
  if (!read_file(argv[1], image)) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<Step> steps = parse(image);
  Stream out;
  for (size_t i = 0; i < image.size(); i += steps[i].length) {
    const Step& step = steps[i];
    put_flag(out, step.length == 1);
    if (step.length == 1)
      out.bytes.push_back(image[i]);
    else
      put_word(out, static_cast<unsigned>(step.distance) | static_cast<unsigned>(step.length - kMinLength) << 12);
  }
  put_flag(out, false);
  put_word(out, 0);
  if (!unpacks_to(out.bytes, image)) {
    (void)std::fprintf(stderr, "pack: the packed stream does not unpack to %s\n", argv[1]);
    return 1;
  }
  std::FILE* f = std::fopen(argv[2], "wb");
  if (!f || std::fwrite(out.bytes.data(), 1, out.bytes.size(), f) != out.bytes.size() || std::fclose(f) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
