// Called first thing in main, before anything is opened.
#pragma once

// Opens the null device on each of standard input, output and error that
// is closed, so that no file the program opens can take its number and
// receive its screens. Each is opened for the other direction only: reads
// and writes then fail as they would on the closed stream, and are
// reported as such.
void guard_standard_streams();
