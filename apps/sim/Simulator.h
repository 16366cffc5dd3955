#pragma once

namespace sd::sim {
int Main(int argc, char** argv);
}
