#include "app/startup.h"
#include "console/console.h"

int main(int argc, char** argv) {
  guard_standard_streams();  // before anything can take descriptors 0 to 2
  console_start();
  int status = run_kaltomod(argc, argv);
  flush_output();
  console_stop();
  // A run whose output was lost has not done what it was asked.
  return output_failed() ? 1 : status;
}
