// The --output calls (output_file.h) over a FILE in memory, for unit tests
// of the rules in output_file.cpp: what FILE is, as examine tells it, is
// set by the test; every call is counted and any can be made to fail.
// FILE itself, once opened, is file_memory's file: its lock and its closes
// are that file's.
#pragma once

#include "files/output_file.h"

enum class OutputCall : std::uint8_t {
  kExamine, kOpenFile, kCreateBeside, kCreateBuffer, kOpenDevice, kRedirect, kRestore, kReplace, kRemove,
};

// Starts over: FILE is target, no call made, none to fail.
void output_memory_reset(const OutputTarget& target);
// Makes every call of call fail with error (a platform's value or one of
// kNoSuchDevice, kNewFileOverLimit).
void output_memory_fail(OutputCall call, int error);
unsigned output_memory_calls(OutputCall call);
