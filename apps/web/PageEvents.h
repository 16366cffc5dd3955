#pragma once
// What the page tells the browser's console: the simulator's event log, one JSON object a line
// with "t", "frame" and "event" ("scene_loaded", "countdown", "race_started", "place_taken",
// "prefs", ...), from the same observers, plus the page's own "progress". Tests and a curious
// player read it there.
#include <memory>
#include <vector>

#include "apps/common/EventLog.h"
#include "apps/common/Extensions.h"

namespace sd::web {

class PageEvents {
 public:
  PageEvents();
  ~PageEvents();
  PageEvents(const PageEvents&) = delete;
  PageEvents& operator=(const PageEvents&) = delete;

  // Around each frame the game steps and draws.
  void BeforeFrame();
  void AfterFrame();
  // Called once a scene has loaded and its first frame was drawn.
  void SetInteractiveHook(std::function<void(int buildIndex)> hook) { interactive_ = std::move(hook); }

 private:
  sim::EventLog log_;
  std::vector<std::unique_ptr<sim::Observer>> observers_;
  std::function<void(int)> interactive_;
  int loaded_ = -1;  // a scene loaded since the last frame began
  int drawn_ = -1;   // a scene loaded before this frame began, drawn in it
};

}  // namespace sd::web
