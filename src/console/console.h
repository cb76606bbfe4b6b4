// The console's one front door, for every screen and command: its output
// (format.h: print, and say for standard error; the queue's flush and
// failures, output_queue.h; the echo of keys, screen_line.h), its input
// (console_input.h; reply tokens, reply.h), the policies for bytes from
// outside (outside_text.h), code page 437 (cp437.h) and the guard of the
// standard streams (std_streams.h); here its start, stop and reset.
#pragma once

#include "console/console_input.h"
#include "console/cp437.h"
#include "console/format.h"
#include "console/output_queue.h"
#include "console/outside_text.h"
#include "console/reply.h"
#include "console/screen_line.h"
#include "console/std_streams.h"
#include "console/text_sink.h"
#include "platform_facts.h"

// Sets the console up for the run (once, however often it is called), and
// puts it back as it was found (see terminal_start, terminal_stop).
void console_start();
void console_stop();
// Takes the keyboard for the program's own keys: the interactive program's
// alone; the commands leave the terminal's mode as it was.
void console_take_keys();

// Whether standard input is a keyboard, and the key that ends its input
// read as lines in its own mode ("Ctrl-D"; "Ctrl-Z Enter" where that is it).
bool console_input_is_keyboard();
// Whether standard error shows on a screen, where a wait may be told.
bool console_errors_on_screen();
const char* console_end_key();

// Whether text may be written as UTF-8 (the locale says so): the commands
// then show characters as glyphs. Never where the build cannot write UTF-8
// at all (kUtf8Possible, platform_facts.h: DOS), where the code for glyphs
// and wide characters folds away.
bool console_utf8();

// Forgets everything the console holds: output not yet written, the screen
// line shown, a failed write, and every key, byte, line and reply read
// ahead, or the end of input seen. For tests and in-memory sessions, which
// reset the terminal beneath it on their own.
void reset_console();
