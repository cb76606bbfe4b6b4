#include "console/console.h"

#include "console/console_state.h"
#include "console/terminal.h"

ConsoleState console_state;

void console_start() {
  if (console_state.started) return;
  console_state.started = true;
  terminal_start();
}

void console_stop() { terminal_stop(); }
void console_take_keys() { terminal_take_keys(); }

bool console_input_is_keyboard() {
  InputKind kind = terminal_input_kind();
  return kind == InputKind::kTerminal || kind == InputKind::kConsole;
}

const char* console_end_key() { return terminal_end_key(); }

bool console_errors_on_screen() { return terminal_error_is_screen(); }
bool console_utf8() { return terminal_locale_utf8(); }

void reset_console() { console_state = ConsoleState{}; }
