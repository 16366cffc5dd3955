#pragma once
// The simulator's command line.
#include <optional>
#include <string>

#include "apps/common/play/Session.h"

namespace sd::sim {

extern const char* const kUsage;

// Parses argv; nullopt with `error` set on a bad flag.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);

// The program: plays a run, or checks scenes with --validate.
int Main(int argc, char** argv);

}  // namespace sd::sim
