#pragma once

#include "driver/driver_image.h"

// Runs the main menu until the user quits or saves; returns the exit status.
int main_menu(DriverImage& image);
