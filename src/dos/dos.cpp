#include "dos/dos.h"

namespace dos {

namespace {

// One int 21h call with DS on data_segment, where DX points; when DOS set
// the carry flag, the extended error.
int call_on(Regs& r, std::uint16_t data_segment) {
  std::uint8_t failed;
  // Neither mov nor pop changes the flags, so the carry DOS set is still there for setc after DS
  // is back. The result is stored only then, since a memory operand is reached through the
  // program's own segments.
  asm volatile("push %%ds\n\tmov %5, %%ds\n\tint $0x21\n\tpop %%ds\n\tsetc %4"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "=m"(failed)
               : "S"(data_segment)
               : "memory", "cc");
  return failed ? extended_error() : 0;
}

// Reads (3Fh) or writes (40h) n bytes at offset in segment.
int transfer(std::uint16_t function, std::uint16_t segment, std::uint16_t handle,
             std::uint16_t offset, std::uint16_t n, std::uint16_t& count) {
  Regs r{function, handle, n, offset};
  // A failed transfer thus reports 0 bytes moved, not a stale count.
  count = 0;
  if (int error = call_on(r, segment)) return error;
  count = r.ax;
  return 0;
}

}  // namespace

std::uint16_t own_segment() {
  std::uint16_t ds;
  asm("mov %%ds, %0" : "=r"(ds));
  return ds;
}

std::uint16_t psp_segment() {
  std::uint16_t cs;
  asm("mov %%cs, %0" : "=r"(cs));
  return cs;
}

int call(Regs& r) { return call_on(r, own_segment()); }

// Keeps the low 16 bits only, so p must lie within the program's own segment.
std::uint16_t offset_of(const void* p) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p));
}

int extended_error() {
  // BX = 0 is the version number that 59h expects on entry.
  std::uint16_t ax = 0x5900, bx = 0;
  // 59h overwrites CX, DX, SI, DI, BP, DS and ES as well.
  asm volatile(
      "push %%ds\n\tpush %%es\n\tpushl %%ebp\n\tpushl %%esi\n\tpushl %%edi\n\t"
      "int $0x21\n\t"
      "popl %%edi\n\tpopl %%esi\n\tpopl %%ebp\n\tpop %%es\n\tpop %%ds"
      : "+a"(ax), "+b"(bx)
      :
      : "ecx", "edx", "memory", "cc");
  return ax;
}

namespace {

int open_mode(const char* path, std::uint16_t function, std::uint16_t& handle) {
  Regs r{function, 0, 0, offset_of(path)};
  if (int error = call(r)) return error;
  // Reached only on success: after an error the caller's handle is unchanged.
  handle = r.ax;
  return 0;
}

}  // namespace

int open_read_write(const char* path, std::uint16_t& handle) {
  return open_mode(path, 0x3D82, handle);  // 80h: not inherited; 02h: read-write
}

int open_read_only(const char* path, std::uint16_t& handle) {
  return open_mode(path, 0x3D80, handle);  // 80h: not inherited; 00h: read only
}

int open_write_only(const char* path, std::uint16_t& handle) {
  return open_mode(path, 0x3D81, handle);  // 01h: write only
}

int read(std::uint16_t handle, void* data, std::uint16_t n, std::uint16_t& count) {
  return transfer(0x3F00, own_segment(), handle, offset_of(data), n, count);
}

int write(std::uint16_t handle, const void* data, std::uint16_t n, std::uint16_t& count) {
  return transfer(0x4000, own_segment(), handle, offset_of(data), n, count);
}

int seek(std::uint16_t handle, std::int32_t offset, Seek from, std::uint32_t& position) {
  std::uint32_t o = static_cast<std::uint32_t>(offset);
  // CX:DX carries the signed offset in two halves: -2 is FFFFFFFEh, so CX = FFFFh and DX = FFFEh.
  Regs r{static_cast<std::uint16_t>(0x4200 | static_cast<std::uint8_t>(from)), handle,
         static_cast<std::uint16_t>(o >> 16), static_cast<std::uint16_t>(o)};
  if (int error = call(r)) return error;
  // The new position comes back in DX:AX: DX = 1 and AX = 10h make 10010h.
  position = (static_cast<std::uint32_t>(r.dx) << 16) | r.ax;
  return 0;
}

int commit(std::uint16_t handle) {
  Regs r{0x6800, handle, 0, 0};
  return call(r);
}

int close(std::uint16_t handle) {
  Regs r{0x3E00, handle, 0, 0};
  return call(r);
}

int device_info(std::uint16_t handle, std::uint16_t& info) {
  Regs r{0x4400, handle, 0, 0};
  if (int error = call(r)) return error;
  info = r.dx;
  return 0;
}

std::uint8_t key_no_echo() {
  Regs r{0x0800, 0, 0, 0};
  (void)call(r);
  return static_cast<std::uint8_t>(r.ax);
}

bool key_waiting() {
  Regs r{0x0B00, 0, 0, 0};
  (void)call(r);
  // Only AL answers. AH went in as 0Bh, so testing the whole of AX could find a key where none
  // waits.
  return (r.ax & 0xFF) != 0;
}

namespace {

// A call whose ES is segment: DS and ES stay the data segment elsewhere.
int call_with_es(std::uint16_t ax, std::uint16_t bx, std::uint16_t segment) {
  std::uint8_t failed;
  asm volatile("push %%es\n\tmov %3, %%es\n\tint $0x21\n\tpop %%es\n\tsetc %1"
               : "+a"(ax), "=m"(failed), "+b"(bx)
               : "r"(segment)
               : "memory", "cc");
  return failed ? extended_error() : 0;
}

}  // namespace

int keep_memory(std::uint16_t psp, std::uint16_t paragraphs) {
  return call_with_es(0x4A00, paragraphs, psp);
}

int allocate(std::uint16_t paragraphs, std::uint16_t& segment) {
  Regs r{0x4800, paragraphs, 0, 0};
  if (int error = call(r)) return error;
  segment = r.ax;
  return 0;
}

int release(std::uint16_t segment) { return call_with_es(0x4900, 0, segment); }

void set_image_segment(std::uint16_t segment) { asm volatile("mov %0, %%fs" : : "r"(segment)); }

void set_copy_segment(std::uint16_t segment) { asm volatile("mov %0, %%gs" : : "r"(segment)); }

std::uint16_t image_segment() {
  std::uint16_t fs;
  asm volatile("mov %%fs, %0" : "=r"(fs));
  return fs;
}

std::uint16_t copy_segment() {
  std::uint16_t gs;
  asm volatile("mov %%gs, %0" : "=r"(gs));
  return gs;
}

void zero_image(std::uint16_t offset, std::uint16_t n) {
  std::uint16_t words = n >> 2;
  asm volatile(
      "push %%es\n\tmov %%fs, %%ax\n\tmov %%ax, %%es\n\txorl %%eax, %%eax\n\t"
      "rep stosl\n\tmov %%dx, %%cx\n\trep stosb\n\tpop %%es"
      : "+D"(offset), "+c"(words)
      : "d"(n & 3)
      : "eax", "memory");
}

int transfer_far(Transfer transfer, std::uint16_t segment, std::uint16_t handle,
                 std::uint16_t offset, std::uint16_t n, std::uint16_t& count) {
  // The qualified name is needed because the parameter transfer hides the function.
  return dos::transfer(static_cast<std::uint16_t>(transfer), segment, handle, offset, n, count);
}

int current_directory(std::uint8_t drive, char (&path)[64]) {
  std::uint16_t ax = 0x4700;
  std::uint8_t failed;
  asm volatile("int $0x21\n\tsetc %1"
               : "+a"(ax), "=m"(failed)
               : "d"(std::uint16_t{drive}), "S"(offset_of(path))
               : "memory", "cc");
  return failed ? extended_error() : 0;
}

int attributes(const char* path, std::uint16_t& attributes) {
  Regs r{0x4300, 0, 0, offset_of(path)};
  if (int error = call(r)) return error;
  attributes = r.cx;
  return 0;
}

int create_unique(char* path, std::uint16_t& handle) {
  Regs r{0x5A00, 0, 0, offset_of(path)};  // CX 0: a plain file
  if (int error = call(r)) return error;
  handle = r.ax;
  return 0;
}

int remove(const char* path) {
  Regs r{0x4100, 0, 0, offset_of(path)};
  return call(r);
}

namespace {

// A call with SI and DI as well (ES is the program's own segment, as DS).
int call_si_di(std::uint16_t ax, std::uint16_t dx, std::uint16_t si, std::uint16_t di) {
  std::uint8_t failed;
  asm volatile("int $0x21\n\tsetc %1"
               : "+a"(ax), "=m"(failed), "+d"(dx), "+S"(si), "+D"(di)
               :
               : "ebx", "ecx", "memory", "cc");
  return failed ? extended_error() : 0;
}

}  // namespace

int rename(const char* from, const char* to) {
  return call_si_di(0x5600, offset_of(from), 0, offset_of(to));
}

int true_name(const char* path, char* full) {
  return call_si_di(0x6000, 0, offset_of(path), offset_of(full));
}

int duplicate(std::uint16_t handle, std::uint16_t& copy) {
  Regs r{0x4500, handle, 0, 0};
  if (int error = call(r)) return error;
  copy = r.ax;
  return 0;
}

int duplicate_onto(std::uint16_t handle, std::uint16_t target) {
  Regs r{0x4600, handle, target, 0};
  return call(r);
}

void exit(std::uint8_t status) {
  asm volatile("int $0x21" : : "a"(0x4C00 | status));
  __builtin_unreachable();
}

void read_edited_line(std::uint8_t* buffer) {
  // DOS reads the room from buffer[0], so the caller must set it before the call.
  Regs r{0x0A00, 0, 0, offset_of(buffer)};
  (void)call(r);
}

}  // namespace dos
