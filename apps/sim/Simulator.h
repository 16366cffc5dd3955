#pragma once
// stickdash-sim: plays the real game headlessly with a scripted or bot finger.
#include <optional>
#include <ostream>
#include <string>

namespace sd::sim {

struct Options {
  std::optional<std::string> prefs;  // SQLite store; in-memory when absent
  int start = 0;                     // build index
  std::optional<std::string> scene;  // a scene file instead of a build index
  unsigned seed = 0;
  double dt = 1.0 / 60.0;
  double maxSeconds = 600;
  std::optional<std::string> script;
  std::string bot = "idle";
  std::optional<std::string> until;
  bool events = false;
  bool log = false;
  bool dumpPrefs = false;
  bool help = false;
};

extern const char* const kUsage;

// Frames one run may take (--max-seconds / --dt), and warning or error lines printed in full.
constexpr long long kMaxFrames = 20'000'000;
constexpr int kMaxLogLines = 200;

// Parses argv; nullopt with `error` set on a bad flag.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);

// One run; returns the exit code (0 done, 2 bad input or refused scene, 1 other failure).
int Run(const Options& options, std::ostream& out, std::ostream& err);

int Main(int argc, char** argv);

}  // namespace sd::sim
