// Called first thing in main, before anything is opened.
#pragma once

// Opens the null device on each of standard input, output and error that
// is closed, so that no file the program opens can take its number and
// receive its screens. Each is opened for the other direction only: reads
// and writes then fail as they would on the closed stream, and are
// reported as such.
void guard_standard_streams();

// The platform's side (std_streams_posix.cpp, ...): whether standard stream
// fd (0 to 2) is closed, and the null device opened as that stream, for
// writing only or for reading only, while every stream below it is open.
bool standard_stream_closed(int fd);
void open_null_as(int fd, bool for_writing);
