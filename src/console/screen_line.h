// What standard output shows on the screen line printed since the last line
// end: the record the console's own line editing redraws from, and the
// echo of keys.
#pragma once

#include <cstddef>

// Text on its way to standard output: onto the record and into the queue.
void queue_output(const char* data, std::size_t n);
// Shows a key as typed; on a screen as one column, so that "\b \b" takes it
// off again (a key that would not show as one column is shown as a mark).
void echo_key(int key);
// Shows the screen line printed so far again (after the program was
// stopped and continued), and its width.
void redraw_line();
int output_column();
