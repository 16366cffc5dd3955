/*
 * Passes the command line to the simulator and returns its status.
 */
#include "apps/sim/Simulator.h"

int main(int argc, char** argv) { return sd::sim::Main(argc, argv); }
