#pragma once
// A scripted run: the real game headlessly, with a fixed frame time and a finger driven by a script
// or a bot, its events on the event log. The simulator plays one a launch, the desktop's
// screenshots one up to the picture, the benchmarks and the scenario tests many in one process.
#include <ctime>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ads/AdSettings.h"

namespace sd::sim {

struct Options {
  std::optional<std::string> prefs;  // SQLite store; in-memory when absent
  std::optional<std::string>
      assets;     // the content folder (the program finds it); beside the program when absent
  int start = 0;  // build index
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
  // The simulator's own flags, which a run does not read: --help, and --validate, which checks
  // scenes instead of playing: these (build indices or files), or the whole build list.
  bool help = false;
  bool validate = false;
  std::vector<std::string> validateScenes;
  ads::Overrides ads;  // changes to the advert settings for this run
  // The calendar day the game sees (the day checks, the daily reward); the clock's when absent.
  std::optional<std::tm> today;
};

// Frames one run may take (--max-seconds / --dt), and warning or error lines printed in full.
constexpr long long kMaxFrames = 20'000'000;
constexpr int kMaxLogLines = 200;

// The game log on stderr, bounded: a line repeated straight after itself is counted instead of
// printed again, and past kMaxLogLines lines the rest are only counted.
class BoundedLines {
 public:
  explicit BoundedLines(std::ostream& out) : out_(out) {}
  void Line(const char* level, long long frame, std::string_view text) {
    std::string body = std::string(level) + "] " + std::string(text);
    if (body == last_) {
      ++repeats_;
      lastFrame_ = frame;
      return;
    }
    EndRepeats();
    last_ = std::move(body);
    if (printed_ >= kMaxLogLines) {
      ++dropped_;
      return;
    }
    ++printed_;
    out_ << "[" << level << " frame " << frame << "] " << text << '\n';
  }
  void Flush() {
    EndRepeats();
    if (dropped_ > 0)
      out_ << "[" << dropped_ << " more log lines left out after the first " << kMaxLogLines << "]\n";
    dropped_ = 0;
  }

 private:
  void EndRepeats() {
    if (repeats_ > 0 && printed_ <= kMaxLogLines && dropped_ == 0)
      out_ << "[the line above repeated " << repeats_ << " more times, up to frame " << lastFrame_ << "]\n";
    else
      dropped_ += repeats_;
    repeats_ = 0;
  }
  std::ostream& out_;
  std::string last_;
  long long repeats_ = 0, lastFrame_ = 0, dropped_ = 0;
  int printed_ = 0;
};

// What a program that embeds the simulator adds to a run.
struct Hooks {
  // The name messages start with.
  std::string program = "stickdash-sim";
  // Right after the standard systems are installed, before any scene loads: installs the
  // program's own systems (the renderer of a screenshot run).
  std::function<void()> install;
  // After the last frame of a run that ended well (by time, --until or a quit), with the world
  // as that frame left it; returns the exit code (0 to keep the run's own).
  std::function<int()> atEnd;
};

// One run; returns the exit code (0 done, 2 bad input or refused scene, 1 other failure).
int Run(const Options& options, std::ostream& out, std::ostream& err, const Hooks& hooks = {});

// One run taken a frame at a time (Run drives one to its end; benchmarks step one themselves).
// Exit codes are Run's.
class Session {
 public:
  Session(const Options& options, std::ostream& out, std::ostream& err, Hooks hooks = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // A fresh world with the game's systems, the store, the script and the first scene: the build
  // index or scene file of the options, or `scene`, a scene document held in memory. Empty when
  // the run is ready for its first frame, else the exit code of a run that ended here.
  std::optional<int> Begin(const nlohmann::json* scene = nullptr);
  // One frame with the script, the bot and the observers. Empty while the run goes on, else its
  // exit code.
  std::optional<int> Frame();
  // Dumps the store when asked and resets the world; a second call does nothing.
  void Finish();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sd::sim
