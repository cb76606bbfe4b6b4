#pragma once

#include "driver/driver_session.h"

// Runs the main menu until the user quits or saves; returns the exit status.
int main_menu(DriverSession& session);
