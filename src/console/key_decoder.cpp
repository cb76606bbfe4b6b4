#include "console/key_decoder.h"

#include "console/console_state.h"
#include "console/input_bytes.h"
#include "console/terminal.h"

namespace {

ConsoleInput& in = console_state.in;

int next_byte(int timeout_ms) {
  if (in.holding) {
    in.holding = false;
    return in.held;
  }
  return next_input_byte(timeout_ms);
}

// A byte within a key: a stop and continue there does not cut the key.
int next_inner_byte(int timeout_ms) {
  for (;;) {
    int b = next_byte(timeout_ms);
    if (b != kInputResumed) return b;
    in.resume_pending = true;
  }
}

// Keeps b for the next key, unless it is the silence that ended this one.
void give_back(int b) {
  if (b == kInputTimedOut) return;
  in.holding = true;
  in.held = b;
}

void add(Key& key, int b) {
  if (key.length < kKeyBytesMax) key.bytes[key.length++] = static_cast<unsigned char>(b);
  else ++key.beyond;
}

// The continuation bytes of the UTF-8 character that lead starts. The
// character's code, or kBadKey (the bytes so far form the key; the one that
// broke the character is kept for the next key).
int read_utf8_rest(Key& key, int lead, int wait_ms) {
  Utf8Lead form = utf8_lead(static_cast<unsigned char>(lead));
  if (form.need == 0) return kBadKey;
  int need = form.need;
  int low = form.low;
  int high = form.high;
  std::uint32_t code = static_cast<std::uint32_t>(lead) & (0x3Fu >> need);
  for (int i = 0; i < need; ++i) {
    int b = next_inner_byte(wait_ms);
    if (b < low || b > high) {
      give_back(b);
      return kBadKey;
    }
    add(key, b);
    code = (code << 6) | static_cast<std::uint32_t>(b & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return kCharKey + static_cast<int>(code);
}

constexpr int kBel = 0x07;
constexpr int kCan = 0x18;
constexpr int kSub = 0x1A;
constexpr int kEsc = 0x1B;

// A CSI's parameter and intermediate bytes up to its final byte 40..7E,
// however many: none of them is typed. CAN and SUB cancel it, as a
// terminal takes them; a new ESC begins the next key, and so does any other
// control or a byte of no sequence, which is a key of its own.
void read_csi(Key& key, int wait) {
  for (;;) {
    int c = next_inner_byte(wait);
    if (c == kCan || c == kSub) {
      add(key, c);
      return;
    }
    if (c < 0x20 || c > 0x7E) {  // silence drops what came; the end is kept to be seen
      give_back(c);
      return;
    }
    add(key, c);
    if (c >= 0x40) return;
  }
}

// An OSC, DCS, APC or PM string up to BEL or ST (ESC \): never typed.
void read_string(Key& key, int wait) {
  for (;;) {
    int c = next_inner_byte(wait);
    if (c < 0) {
      give_back(c);
      return;
    }
    if (c != kEsc) add(key, c);
    if (c == kBel || c == kCan || c == kSub) return;
    if (c != kEsc) continue;
    int after = next_inner_byte(wait);
    if (after < 0 || after == '\\') add(key, kEsc);  // ST, or an ESC that nothing followed in time
    if (after == '\\') add(key, after);
    if (after == '\\' || after == kInputTimedOut) return;
    // Any other byte: the ESC begins the next key, this one after it.
    give_back(after);
    in.escape_held = after != kInputEnded;
    return;
  }
}

// After ESC: "[" (CSI) and "O" (SS3) begin a key's sequence, and "]", "P",
// "_" and "^" a string (OSC, DCS, APC, PM); the rest is waited for byte by
// byte as long as a slow link may take, and a pause longer than that drops
// what came. Anything else (silence, the end, or any other key, however
// soon it came) leaves the ESC a key of its own, and that key the next one,
// as typed.
int read_sequence_rest(Key& key) {
  int wait = terminal_escape_wait_ms();
  int b = next_inner_byte(wait);
  bool string = b == ']' || b == 'P' || b == '_' || b == '^';
  if (b != '[' && b != 'O' && !string) {
    give_back(b);
    return kEsc;
  }
  add(key, b);
  if (b == '[') {
    read_csi(key, wait);
  } else if (string) {
    read_string(key, wait);
  } else {
    int c = next_inner_byte(wait);  // SS3: one final byte
    if (c >= 0x20 && c <= 0x7E) add(key, c);
    else give_back(c);
  }
  return kSequenceKey;
}

}  // namespace

void read_decoded_key(Key& key) {
  key.length = 0;
  key.beyond = 0;
  int b = in.resume_pending ? kInputResumed : in.escape_held ? kEsc : next_byte(-1);
  if (b != kInputResumed) in.escape_held = false;
  in.resume_pending = false;
  if (b == kInputResumed) {
    key.code = kResumedKey;
    return;
  }
  if (b < 0) {
    key.code = kInputEnded;
    return;
  }
  add(key, b);
  key.code = b;
  if (!input_is_terminal()) return;
  if (b == kEsc) key.code = read_sequence_rest(key);
  else if (b >= 0x80 && terminal_locale_utf8())
    key.code = read_utf8_rest(key, b, terminal_escape_wait_ms());
}
