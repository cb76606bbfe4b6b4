// Messages on standard error: built in a sink of their own, then written
// whole, in one write, after whatever standard output still holds.
#pragma once

#include <cstddef>

#include "console/text_sink.h"
#include "platform_facts.h"

// Room for a message: the longest path and words around it, and the error
// number's text after them.
constexpr std::size_t kMessageParts = kPathSize + 199;
constexpr std::size_t kMessageBytes = kMessageParts + 81;

// A message in room, for send_error.
TextSink error_sink(char (&room)[kMessageBytes]);

// On standard error: the message, then ": " (if it is not empty) and the
// text of the system error number error and a newline; with error 0 the
// end of its line, if it has none.
void send_error(TextSink& message, int error);
