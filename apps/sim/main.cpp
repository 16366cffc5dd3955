#include <csignal>

#include "apps/sim/Flags.h"

int main(int argc, char** argv) {
  // A write past a file-size limit then fails with a message instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  return sd::sim::Main(argc, argv);
}
