// The few C library functions kaltomod needs, for the DOS build only.
#include <cerrno>
#include <cstdint>
#include <cstring>

extern "C" {

// memcpy, memset, memchr and strlen are the 386's string instructions: one
// instruction a byte (as an emulator counts them), where a loop takes four
// or five. Every pointer is an offset in the one segment (DS = ES), and no
// count reaches 64 KiB, so CX, SI and DI hold them whole. Each is called,
// not inlined: the calls take fewer bytes than copies of their set-up.
__attribute__((noinline)) void* memcpy(void* to, const void* from, size_t n) {
  void* t = to;
  // A line or a screen four bytes an instruction; a few bytes are not worth
  // the set-up.
  if (n >= 16) {
    size_t words = n >> 2;
    n &= 3;
    asm volatile("rep movsl" : "+D"(t), "+S"(from), "+c"(words) : : "memory");
  }
  asm volatile("rep movsb" : "+D"(t), "+S"(from), "+c"(n) : : "memory");
  return to;
}

void* memmove(void* to, const void* from, size_t n) {
  auto* t = static_cast<unsigned char*>(to);
  const auto* f = static_cast<const unsigned char*>(from);
  if (t < f) return memcpy(to, from, n);
  while (n--) t[n] = f[n];
  return to;
}

__attribute__((noinline)) void* memset(void* to, int c, size_t n) {
  void* t = to;
  asm volatile("rep stosb" : "+D"(t), "+c"(n) : "a"(c) : "memory");
  return to;
}

int memcmp(const void* a, const void* b, size_t n) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (; n--; ++x, ++y)
    if (*x != *y) return *x < *y ? -1 : 1;
  return 0;
}

__attribute__((noinline)) const void* memchr(const void* s, int c, size_t n) {
  if (n == 0) return nullptr;
  const auto* p = static_cast<const unsigned char*>(s);
  bool found;
  // Stops one past the byte found, or at the end with ZF clear.
  asm("repne scasb" : "+D"(p), "+c"(n), "=@ccz"(found) : "a"(c) : "memory");
  return found ? p - 1 : nullptr;
}

__attribute__((noinline)) size_t strlen(const char* s) {
  const char* p = s;
  size_t most = 0xFFFF;
  // Stops one past the '\0'.
  asm("repne scasb" : "+D"(p), "+c"(most) : "a"(0) : "cc", "memory");
  // cppcheck-suppress duplicateExpression  // the scan above moved p
  return static_cast<size_t>(p - s) - 1;
}

int strcmp(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

int strncmp(const char* a, const char* b, size_t n) {
  for (; n > 0 && *a && *a == *b; --n) ++a, ++b;
  return n == 0 ? 0 : static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

const char* strchr(const char* s, int c) {
  for (;; ++s) {
    if (*s == static_cast<char>(c)) return s;
    if (!*s) return nullptr;
  }
}

// DOS's extended error codes, in the words DOS itself uses for them: each
// code's byte, then its words; one string, for a table of pointers would
// cost four bytes an entry. 27h, a full disk, is also what a write that
// moves nothing gives (ENOSPC).
const char kErrorWords[] =
    "\x01" "Invalid function\0"
    "\x02" "File not found\0"
    "\x03" "Path not found\0"
    "\x04" "Too many open files\0"
    "\x05" "Access denied\0"
    "\x06" "Invalid handle\0"
    "\x07" "Memory control blocks destroyed\0"
    "\x08" "Insufficient memory\0"
    "\x0C" "Invalid access code\0"
    "\x0F" "Invalid drive\0"
    "\x13" "Write protect error\0"
    "\x14" "Unknown unit\0"
    "\x15" "Drive not ready\0"
    "\x16" "Unknown command\0"
    "\x17" "Data error (CRC)\0"
    "\x19" "Seek error\0"
    "\x1A" "Unknown media type\0"
    "\x1B" "Sector not found\0"
    "\x1D" "Write fault\0"
    "\x1E" "Read fault\0"
    "\x1F" "General failure\0"
    "\x20" "Sharing violation\0"
    "\x21" "Lock violation\0"
    "\x22" "Invalid disk change\0"
    "\x27" "Insufficient disk space\0"
    "";

const char* strerror(int error) {
  for (const char* p = kErrorWords; *p; p += std::strlen(p) + 1)
    if (static_cast<unsigned char>(*p) == error) return p + 1;
  return "Unknown DOS error";
}

}  // extern "C"
