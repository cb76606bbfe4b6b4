#pragma once

#include "driver/driver_session.h"

// Runs the main menu until the user quits or saves; returns the exit status.
// shown_path names the file in a line that it is no longer one.
int main_menu(DriverSession& session, const char* shown_path);
