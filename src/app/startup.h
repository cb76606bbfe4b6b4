#pragma once

// The whole run: start-up, then the main menu. Returns the exit status.
int run_kaltomod(int argc, char** argv);
