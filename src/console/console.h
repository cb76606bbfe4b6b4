// The console, as every screen uses it: its output (console_output.h, all
// of it formatted by text_sink.h; messages error_report.h), its input
// (console_input.h) and text from outside the program (outside_text.h);
// here its start, stop and reset.
#pragma once

#include "console/console_input.h"
#include "console/console_output.h"
#include "console/error_report.h"
#include "console/outside_text.h"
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
