#pragma once
// Scripts: JSON lines that drive the finger, click buttons, call registered operations and write
// preferences, at set times or after events.
//
//   {"at": 1.5, "pointer": "down"}
//   {"on": "scene_loaded", "where": {"index": 1}, "after": 0.5, "click": "canvasmanager.btnNext"}
//   {"at": 2, "call": "gamemanager.StartGameMethod"}
//   {"on": "countdown", "every": true, "call": "Canvas/Menu:Panel.Show", "arg": 1}
//   {"at": 0, "prefs": {"NumCoin": 100, "MusicVolum": 0.5, "LastDayPlay": "today"}}
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "apps/common/EventLog.h"

namespace sd {
class GameObject;
}

namespace sd::sim {

// Clicks the button on `target`; false with a reason when it cannot.
using ClickFn = std::function<bool(GameObject& target, std::string& why)>;
void SetClickHandler(ClickFn fn);

class Script {
 public:
  static std::optional<Script> Parse(const std::string& text, const std::string& file, std::string& error);

  // Starts listening for the events that "on" lines wait for.
  void Attach(EventLog& log);
  // Runs every action due at unscaled time `t`. False with a message naming the script line when a
  // target does not resolve.
  bool RunDue(double t, EventLog& log, std::string& error);
  // The finger state the script last set, if any.
  std::optional<bool> pointer() const { return pointer_; }

  // Actions that may run within one frame before the script is stopped as looping.
  static constexpr int kMaxRunsPerFrame = 10000;

 private:
  enum class Kind { Pointer, Click, Call, Prefs };
  struct Line {
    int number = 0;
    std::optional<double> at;
    std::string on;
    double after = 0;
    nlohmann::json where = nlohmann::json::object();
    bool every = false;
    bool armed = true;  // an "on" line without "every" takes one event
    Kind kind = Kind::Call;
    bool down = false;
    std::string target;
    nlohmann::json arg;
    nlohmann::json prefs;
    std::vector<double> due;
  };
  bool Run(Line& l, EventLog& log, std::string& error);

  std::string file_;
  std::vector<Line> lines_;
  std::optional<bool> pointer_;
};

}  // namespace sd::sim
