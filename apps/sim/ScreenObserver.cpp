// Watches the screens: the level canvas's panels and the results screens as they open.
#include <map>
#include <string>
#include <vector>

#include "apps/sim/Extensions.h"
#include "engine/core/Engine.h"
#include "game/race/canvasmanager.h"
#include "game/services/DataCache.h"

namespace sd::sim {
namespace {

class ScreenObserver : public Observer {
 public:
  void AfterFrame(EventLog& log) override {
    canvasmanager* canvas = canvasmanager::Instance.get();
    std::vector<std::pair<const char*, GameObject*>> panels;
    if (canvas) {
      panels = {{"menuPanel", canvas->menuPanel.get()},
                {"uIPanel", canvas->uIPanel.get()},
                {"winPanel", canvas->winPanel.get()},
                {"failPanel", canvas->failPanel.get()}};
    }
    for (auto& [name, panel] : panels) {
      const bool shown = panel && panel->activeInHierarchy();
      bool& was = shown_[name];
      if (shown == was) continue;
      was = shown;
      log.Emit("panel", {{"name", name}, {"shown", shown}});
      if (!shown) continue;
      if (std::string(name) == "winPanel")
        log.Emit(
            "win_screen",
            {{"level", canvas->levelNo}, {"round", canvas->currentRound()}, {"coins", DataCache::NumCoin()}});
      if (std::string(name) == "failPanel")
        log.Emit("loss_screen", {{"level", canvas->levelNo}, {"round", canvas->currentRound()}});
    }
  }

 private:
  // Whether each panel was on screen after the last frame, by name, across scene loads.
  std::map<std::string, bool> shown_;
};

const RegisterObserver screens("screens", [] { return std::make_unique<ScreenObserver>(); });

}  // namespace
}  // namespace sd::sim
