// Writes a synthetic KALTO3.COD to try kaltomod on.
#include <cstdio>

#include "sample_driver.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    (void)std::fprintf(stderr, "usage: make_sample_driver FILE\n");
    return 2;
  }
  if (!write_file(argv[1], make_sample_driver(SampleDriver{}))) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
