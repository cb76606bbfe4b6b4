// LAUNCH IN OUT ERR PROGRAM TAIL [KEYS [SCREEN]]: runs PROGRAM with its
// standard input read from the file IN and its standard output and error
// written to the files OUT and ERR (DOS's own shell can redirect only the
// first two), its command tail read from the file TAIL as it is, no shell
// between; ends with PROGRAM's exit code, or 125 when it could not be run.
// IN, OUT or ERR "CON" leaves that handle on the console, and KEYS names a
// file of keystrokes (each a character code and a scan code) put in the
// BIOS keyboard buffer first, as if typed: up to 15 of them ("-": none).
// SCREEN names a file that gets the text screen after the run, as the
// video memory holds it: 80 by 25 cells of a character and its colour. A
// program that leaves DOS's chain of memory blocks broken ends it with 125
// too. For the DOS tests only, built with the same runtime as KALTOMOD.COM.
#include <cstdint>
#include <cstring>

#include "dos/dos.h"

extern "C" {
// Named only in the asm below: kept through link-time optimisation.
[[gnu::used]] std::uint16_t launch_saved_sp;
// Redirection and running a program need DOS 2 only.
extern std::uint16_t dos_oldest_version;
std::uint16_t dos_oldest_version = 0x0200;
}

namespace {

constexpr int kCannotRun = 125;

using dos::call;
using dos::offset_of;
using dos::Regs;

// Puts handle `to` (0, 1 or 2) on a file: opened for reading, or created.
bool redirect(const char* path, std::uint16_t to, bool create) {
  Regs r{static_cast<std::uint16_t>(create ? 0x3C00 : 0x3D00), 0, 0, offset_of(path)};
  if (call(r) != 0) return false;
  std::uint16_t file = r.ax;
  Regs dup{0x4600, file, to, 0};  // force duplicate handle
  bool done = call(dup) == 0;
  Regs close{0x3E00, file, 0, 0};
  (void)call(close);
  return done;
}

// The text screen (page 0, 80 by 25, at B800:0000) into a new file.
bool save_screen(const char* path) {
  constexpr std::uint16_t kTextSegment = 0xB800, kScreenBytes = 80 * 25 * 2;
  Regs create{0x3C00, 0, 0, offset_of(path)};
  if (call(create) != 0) return false;
  std::uint16_t count = 0;
  bool done = dos::transfer_far(dos::Transfer::kWrite, kTextSegment, create.ax, 0, kScreenBytes,
                                count) == 0 &&
              count == kScreenBytes;
  Regs close{0x3E00, create.ax, 0, 0};
  (void)call(close);
  return done;
}

struct ExecBlock {
  std::uint16_t environment;  // 0: a copy of ours
  std::uint16_t tail_offset, tail_segment;
  std::uint16_t fcb1_offset, fcb1_segment;
  std::uint16_t fcb2_offset, fcb2_segment;
};

std::uint8_t tail[128];  // length, up to 126 bytes, CR
ExecBlock block;

bool run(const char* program) {
  // The tail is in the data segment, the FCBs in the PSP.
  std::uint16_t data = dos::own_segment(), psp = dos::psp_segment();
  block = {0, offset_of(tail), data, 0x5C, psp, 0x6C, psp};
  std::uint16_t ax = 0x4B00;
  std::uint32_t failed;
  // DOS 2 keeps no register but CS and IP across 4Bh: the stack and the
  // segments come back from CS, the data segment being CS's paragraphs on
  // (src/dos/com.ld).
  asm volatile(
      "pushl %%ebp\n\tpushl %%esi\n\tpushl %%edi\n\tpush %%ds\n\tpush %%es\n\t"
      "mov %%sp, launch_saved_sp\n\t"
      "int $0x21\n\t"
      "mov %%cs, %%bx\n\tadd $dos_data_paragraph, %%bx\n\t"
      "mov %%bx, %%ss\n\tmov %%bx, %%ds\n\tmov launch_saved_sp, %%sp\n\t"
      "pop %%es\n\tpop %%ds\n\tpopl %%edi\n\tpopl %%esi\n\tpopl %%ebp\n\t"
      "sbbl %%ecx, %%ecx"
      : "+a"(ax), "=c"(failed)
      : "b"(offset_of(&block)), "d"(offset_of(program))
      : "memory", "cc");
  return failed == 0;
}

// Reads the keystrokes and stores each with int 16h, function 05h.
bool type_keys(const char* path) {
  std::uint16_t file, got = 0;
  std::uint8_t keys[32];
  if (dos::open_read_write(path, file) != 0 || dos::read(file, keys, sizeof keys, got) != 0)
    return false;
  (void)dos::close(file);
  for (std::uint16_t i = 0; i + 1 < got; i += 2) {
    std::uint16_t ax = 0x0500, key = static_cast<std::uint16_t>(keys[i + 1] << 8 | keys[i]);
    asm volatile("int $0x16" : "+a"(ax) : "c"(key) : "cc");
    if ((ax & 0xFF) != 0) return false;  // the buffer is full
  }
  return true;
}

// A word of memory anywhere.
std::uint16_t peek_word(std::uint16_t segment, std::uint16_t offset) {
  std::uint16_t value;
  asm volatile("push %%es\n\tmov %1, %%es\n\tmovw %%es:(%%bx), %0\n\tpop %%es"
               : "=r"(value)
               : "r"(segment), "b"(offset)
               : "memory");
  return value;
}

// Whether DOS's chain of memory blocks still holds from its first block to
// its last ('M' for each but the last, 'Z' for that): a program that
// wrote past the end of a block it was given breaks it, often silently.
bool memory_chain_whole() {
  std::uint16_t lists, at;
  // 52h: the list of lists; the word before it is the first block's segment.
  asm volatile("push %%es\n\tmov $0x52, %%ah\n\tint $0x21\n\tmov %%es, %0\n\tpop %%es"
               : "=r"(lists), "=b"(at)
               :
               : "ax", "memory", "cc");
  std::uint16_t block = peek_word(lists, static_cast<std::uint16_t>(at - 2));
  for (int n = 0; n < 4096; ++n) {
    auto type = static_cast<std::uint8_t>(peek_word(block, 0));  // the block's first byte
    if (type == 'Z') return true;
    if (type != 'M') return false;
    block = static_cast<std::uint16_t>(block + peek_word(block, 3) + 1);
  }
  return false;
}

void say(const char* text) {
  std::uint16_t put;
  (void)dos::write(dos::kStderr, text, static_cast<std::uint16_t>(std::strlen(text)), put);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || argc > 8) {
    say("usage: LAUNCH IN OUT ERR PROGRAM TAIL [KEYS [SCREEN]]\r\n");
    return kCannotRun;
  }
  std::uint16_t tail_file, got = 0;
  if (dos::open_read_write(argv[5], tail_file) != 0 ||
      dos::read(tail_file, tail + 1, 126, got) != 0) {
    say("LAUNCH: cannot read the command tail\r\n");
    return kCannotRun;
  }
  (void)dos::close(tail_file);
  tail[0] = static_cast<std::uint8_t>(got);
  tail[1 + got] = '\r';

  if (argc >= 7 && std::strcmp(argv[6], "-") != 0 && !type_keys(argv[6])) {
    say("LAUNCH: cannot type the keys\r\n");
    return kCannotRun;
  }
  // The start-up has left the rest of memory free for the program.
  auto console = [](const char* name) { return std::strcmp(name, "CON") == 0; };
  if ((!console(argv[1]) && !redirect(argv[1], 0, false)) ||
      (!console(argv[2]) && !redirect(argv[2], 1, true)) ||
      (!console(argv[3]) && !redirect(argv[3], 2, true))) {
    say("LAUNCH: cannot open the standard files\r\n");
    return kCannotRun;
  }
  if (!run(argv[4])) {
    say("LAUNCH: cannot run the program\r\n");
    return kCannotRun;
  }
  Regs code{0x4D00, 0, 0, 0};  // the program's exit code in AL
  (void)call(code);
  if (!memory_chain_whole()) {
    say("LAUNCH: the program left DOS's chain of memory blocks broken\r\n");
    return kCannotRun;
  }
  if (argc == 8 && !save_screen(argv[7])) {
    say("LAUNCH: cannot save the screen\r\n");
    return kCannotRun;
  }
  return code.ax & 0xFF;
}
