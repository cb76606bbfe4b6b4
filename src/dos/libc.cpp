// The few C library functions kaltomod needs, for the DOS build only.
#include <cerrno>
#include <cstdint>
#include <cstring>

extern "C" {

int errno = 0;

void* memcpy(void* to, const void* from, size_t n) {
  auto* t = static_cast<unsigned char*>(to);
  const auto* f = static_cast<const unsigned char*>(from);
  while (n--) *t++ = *f++;
  return to;
}

void* memmove(void* to, const void* from, size_t n) {
  auto* t = static_cast<unsigned char*>(to);
  const auto* f = static_cast<const unsigned char*>(from);
  if (t < f) return memcpy(to, from, n);
  while (n--) t[n] = f[n];
  return to;
}

void* memset(void* to, int c, size_t n) {
  auto* t = static_cast<unsigned char*>(to);
  while (n--) *t++ = static_cast<unsigned char>(c);
  return to;
}

int memcmp(const void* a, const void* b, size_t n) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (; n--; ++x, ++y)
    if (*x != *y) return *x < *y ? -1 : 1;
  return 0;
}

const void* memchr(const void* s, int c, size_t n) {
  const auto* p = static_cast<const unsigned char*>(s);
  for (; n--; ++p)
    if (*p == static_cast<unsigned char>(c)) return p;
  return nullptr;
}

size_t strlen(const char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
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

// DOS's extended error codes, in the words DOS itself uses for them.
const char* strerror(int error) {
  switch (error) {
    case 0x01: return "Invalid function";
    case 0x02: return "File not found";
    case 0x03: return "Path not found";
    case 0x04: return "Too many open files";
    case 0x05: return "Access denied";
    case 0x06: return "Invalid handle";
    case 0x07: return "Memory control blocks destroyed";
    case 0x08: return "Insufficient memory";
    case 0x0C: return "Invalid access code";
    case 0x0F: return "Invalid drive";
    case 0x13: return "Write protect error";
    case 0x14: return "Unknown unit";
    case 0x15: return "Drive not ready";
    case 0x16: return "Unknown command";
    case 0x17: return "Data error (CRC)";
    case 0x19: return "Seek error";
    case 0x1A: return "Unknown media type";
    case 0x1B: return "Sector not found";
    case 0x1D: return "Write fault";
    case 0x1E: return "Read fault";
    case 0x1F: return "General failure";
    case 0x20: return "Sharing violation";
    case 0x21: return "Lock violation";
    case 0x22: return "Invalid disk change";
    case 0x27: return "Insufficient disk space";
    default: return "Unknown DOS error";
  }
}

}  // extern "C"
