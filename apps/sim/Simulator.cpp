#include "apps/sim/Simulator.h"

#include <cstdio>

namespace sd::sim {
int Main(int, char**) {
  std::puts("stickdash-sim");
  return 0;
}
}  // namespace sd::sim
