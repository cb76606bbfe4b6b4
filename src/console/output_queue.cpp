#include "console/output_queue.h"

#include <cerrno>
#include <cstring>

#include "console/console_state.h"
#include "console/terminal.h"
#include "platform_facts.h"

namespace {

ConsoleOutput& out = console_state.out;

// All of data, however many writes it takes: 0, or the error that stopped
// them.
int write_all(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    IoStep step = terminal_write(fd, data, n);
    if (step.interrupted) continue;
    if (step.error != 0) return step.error;
    // A write that moves nothing, and says nothing of why: no room is left.
    if (step.moved == 0) return ENOSPC;
    data += step.moved;
    n -= step.moved;
  }
  return 0;
}

// The same with each "\n" as the platform ends a line, for standard error
// (standard output's text is queued so): where that is CR LF, in a few
// writes rather than one a line.
int write_lines(int fd, const char* data, std::size_t n) {
  if (!kNewlineIsCrLf) return write_all(fd, data, n);
  char lines[512];
  while (n > 0)
    if (int error = write_all(fd, lines, put_crlf(lines, sizeof lines, data, n))) return error;
  return 0;
}

// Every write to the standard streams ends here, with what it returned: the
// first failure is told on standard error.
void note_written(int fd, int error) {
  if (error == 0) return;
  if (fd == 1 && out.output_error == 0) out.output_error = error;
  if (out.write_failed) return;
  out.write_failed = true;
  if (fd == 2 || out.output_told_by_caller) return;  // nowhere left to say it, or not here
  // In one write, as every message.
  static const char kWords[] = "kaltomod: error writing standard output: ";
  char message[sizeof kWords + 200];
  std::size_t n = sizeof kWords - 1;
  std::memcpy(message, kWords, n);
  for (const char* text = std::strerror(error); *text && n + 2 < sizeof message; ++text)
    message[n++] = *text;
  message[n++] = '\n';
  // Its own failure adds nothing: the run has failed already.
  (void)write_lines(2, message, n);
}

}  // namespace

std::size_t put_crlf(char* room, std::size_t size, const char*& data, std::size_t& n) {
  char* to = room;
  char* end = room + size;
  // A line's bytes by a search and a copy; a line end needs room for two.
  while (n > 0 && end - to >= 2) {
    std::size_t room_left = static_cast<std::size_t>(end - to) - 1;
    std::size_t take = n < room_left ? n : room_left;
    const char* line_end = static_cast<const char*>(std::memchr(data, '\n', take));
    std::size_t run = line_end ? static_cast<std::size_t>(line_end - data) : take;
    std::memcpy(to, data, run);
    to += run;
    data += run;
    n -= run;
    if (!line_end) break;
    // The line ends in a row (a screen's blank lines) each here, not a
    // search and a copy each.
    do {
      *to++ = '\r';
      *to++ = '\n';
      ++data;
      --n;
    } while (n > 0 && *data == '\n' && end - to >= 2);
  }
  return static_cast<std::size_t>(to - room);
}

void queue_bytes(const char* data, std::size_t n) {
  while (n > 0) {
    char* to = out.pending + out.pending_len;
    std::size_t room = sizeof out.pending - out.pending_len;
    std::size_t put;
    if (kNewlineIsCrLf) {
      put = put_crlf(to, room, data, n);
    } else {
      put = n < room ? n : room;
      std::memcpy(to, data, put);
      data += put;
      n -= put;
    }
    out.pending_len += put;
    if (n > 0) flush_output();
  }
}

char* queue_room(std::size_t n) {
  if (sizeof out.pending - out.pending_len < n) flush_output();
  char* at = out.pending + out.pending_len;
  out.pending_len += n;
  return at;
}

void write_standard_error(const char* data, std::size_t n) {
  note_written(2, write_lines(2, data, n));
}

void flush_output() {
  std::size_t n = out.pending_len;
  if (n == 0) return;
  // Emptied first: the report of a failure flushes again.
  out.pending_len = 0;
  note_written(1, write_all(1, out.pending, n));
}

bool output_failed() { return out.write_failed; }

int standard_output_error() { return out.output_error; }

void standard_output_moved(bool told_by_caller) {
  flush_output();
  terminal_output_moved();
  out.output_told_by_caller = told_by_caller;
}
