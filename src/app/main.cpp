#include "app/startup.h"
#include "console/console.h"
#include "console/terminal.h"

int main(int argc, char** argv) {
  int status = run_kaltomod(argc, argv);
  flush_output();
  terminal_stop();
  return status;
}
