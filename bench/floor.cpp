// The least a run to the menu must cost: print the banner, open the driver
// file, read it, print the rest of what kaltomod prints up to "Enter
// selection: ", wait for input that never comes, and leave as kaltomod does
// at the end of input. The banner goes first, as kaltomod writes it before
// the file is opened, which may take long.
// Plain system calls, no terminal handling, no checks but the version byte;
// bench/run links it against nothing but the C library.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "screens.h"

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : ".";
  const std::string first = banner();
  if (write(1, first.data(), first.size()) < 0) return 1;
  std::string path = dir + "/KALTO3.COD";
  int fd = open(path.c_str(), O_RDWR);
  if (fd < 0) return 1;
  struct stat st;
  if (fstat(fd, &st) != 0) return 1;
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  if (read(fd, bytes.data(), bytes.size()) != st.st_size || bytes.size() < 38 || bytes[25] != '1')
    return 1;
  std::string shown = dir + "\\KALTO3.COD";
  for (char& c : shown)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  std::string text = bytes.substr(37, bytes.find('$', 37) - 37);
  std::string out = heading(shown, text) + main_menu_screen();
  if (write(1, out.data(), out.size()) < 0) return 1;
  char c;
  if (read(0, &c, 1) != 0) return 1;
  const char message[] = "kaltomod: end of input, quitting without saving\n";
  if (write(2, message, sizeof message - 1) < 0) return 1;
  close(fd);
  return 1;
}
