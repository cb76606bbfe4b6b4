#include "app/startup.h"
#include "console/console.h"

int main(int argc, char** argv) {
  int status = run_kaltomod(argc, argv);
  flush_output();
  console_stop();
  return status;
}
