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

// After ESC: only "[" (CSI) and "O" (SS3) begin a sequence, whose rest is
// waited for byte by byte as long as a slow link may take. Anything else
// (silence, the end, or any other key, however soon it came) leaves the
// ESC a key of its own, and that key the next one, as typed.
int read_sequence_rest(Key& key) {
  int wait = terminal_escape_wait_ms();
  int b = next_inner_byte(wait);
  if (b != '[' && b != 'O') {
    give_back(b);
    return 0x1B;
  }
  add(key, b);
  if (b == '[') {
    // CSI: parameter and intermediate bytes up to a final byte 40..7E.
    while (key.length < kKeyBytesMax) {
      int c = next_inner_byte(wait);
      if (c < 0x20 || c > 0x7E) {  // silence, the end, or a byte of no sequence
        give_back(c);
        break;
      }
      add(key, c);
      if (c >= 0x40) break;
    }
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
  int b = in.resume_pending ? kInputResumed : next_byte(-1);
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
  if (b == 0x1B) key.code = read_sequence_rest(key);
  else if (b >= 0x80 && terminal_locale_utf8())
    key.code = read_utf8_rest(key, b, terminal_escape_wait_ms());
}
