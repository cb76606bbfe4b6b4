#include "console/error_report.h"

#include <cstring>

#include "console/console_output.h"
#include "console/output_queue.h"

TextSink error_sink(char (&room)[kMessageBytes]) {
  room[0] = '\0';
  return {SinkTo::kError, room, kMessageParts + 1, 0, 0};
}

void send_error(TextSink& message, int error) {
  flush_output();  // what the screens said comes first
  message.size = kMessageBytes;  // the end has room of its own
  std::size_t length = message.length;
  if (error != 0) {
    if (length > 0) sink_text(message, ": ");
    sink_text(message, std::strerror(error));
    sink_text(message, "\n");
  } else if (length == 0 || message.bytes[length - 1] != '\n') {
    sink_text(message, "\n");
  }
  write_error(message.bytes, message.length);
}

void report_error(const char* message, int error) {
  char room[kMessageBytes];
  TextSink m = error_sink(room);
  sink_text(m, message);
  send_error(m, error);
}
