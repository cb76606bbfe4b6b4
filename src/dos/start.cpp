// What a DOS program gets before main: the DOS version checked, its memory
// cut to what it uses, and argv made from the command tail in the PSP.
#include <cstdint>

#include "dos/dos.h"

extern "C" {
int dos_argc;
char** dos_argv;
void dos_start();
// The PSP's command tail, copied by crt0.S into the data segment: a length
// byte, then up to 127 bytes ending in a CR.
std::uint8_t dos_command_tail[128];
// Set by src/dos/com.ld: its address is the number.
extern const char dos_program_paragraphs[];
// The oldest DOS that runs the program, major version in the high byte:
// 3.30 brought the commit (68h) that the save relies on. A program of its
// own may set another.
extern std::uint16_t dos_oldest_version;
__attribute__((weak)) std::uint16_t dos_oldest_version = 0x031E;
}

namespace {

constexpr int kMostArguments = 64;

char tail[128];
char program_name[] = "kaltomod";
char* arguments[kMostArguments + 1];

[[noreturn]] void fail(const char* text) {
  // Function 09h works on every DOS version, handles or not.
  asm volatile("int $0x21" : : "a"(0x0900), "d"(text) : "memory");
  asm volatile("int $0x21" : : "a"(0x4C01));
  __builtin_unreachable();
}

bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void dos_start() {
  std::uint16_t version;
  asm volatile("int $0x21" : "=a"(version) : "a"(0x3000) : "ebx", "ecx", "cc");
  // AL major, AH minor.
  if (((version & 0xFF) << 8 | version >> 8) < dos_oldest_version)
    fail("kaltomod needs DOS 3.3 or later.\r\n$");

  // The rest of memory is for the driver image.
  auto paragraphs =
      static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(dos_program_paragraphs));
  if (dos::keep_memory(dos::psp_segment(), paragraphs) != 0)
    fail("kaltomod cannot free memory for the driver file.\r\n$");

  unsigned length = dos_command_tail[0] < 127 ? dos_command_tail[0] : 127;
  // cppcheck-suppress knownConditionTrueFalse  // crt0.S fills what it takes for zeros
  for (unsigned i = 0; i < length && dos_command_tail[1 + i] != '\r'; ++i)
    tail[i] = static_cast<char>(dos_command_tail[1 + i]);

  // Words apart by blanks, as DOS programs have always split them.
  int argc = 0;
  arguments[argc++] = program_name;
  for (char* p = tail; *p && argc < kMostArguments;) {
    while (blank(*p)) *p++ = '\0';
    if (!*p) break;
    arguments[argc++] = p;
    while (*p && !blank(*p)) ++p;
  }
  arguments[argc] = nullptr;
  dos_argc = argc;
  dos_argv = arguments;
}
