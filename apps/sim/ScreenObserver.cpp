// Watches the screens: the level canvas's panels, the persistent panels, the results screens as
// they open and every text the notice panel shows.
#include <map>
#include <string>
#include <vector>

#include "apps/sim/Extensions.h"
#include "engine/core/Engine.h"
#include "game/menus/DontDestroy.h"
#include "game/menus/LevelPanel.h"
#include "game/menus/NoticePanel.h"
#include "game/menus/PanelConfirm.h"
#include "game/menus/PausePanel.h"
#include "game/menus/SettingPanel.h"
#include "game/menus/ShopPanel.h"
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
    NoticePanel* notice = nullptr;
    if (const DontDestroy* root = DontDestroy::Instance.get()) {
      auto object = [](const auto& panel) { return panel ? &panel->gameObject() : nullptr; };
      notice = root->noticePanel.get();
      panels.insert(panels.end(), {{"settingPanel", object(root->settingPanel)},
                                   {"levelPanel", object(root->levelPanel)},
                                   {"shopPanel", object(root->shopPanel)},
                                   {"confirmPanel", object(root->confirmPanel)},
                                   {"noticePanel", object(root->noticePanel)},
                                   {"pausePanel", object(root->pausePanel)}});
    }
    // A notice is reported when it comes up, and again when a new text replaces the one on show.
    const bool noticeShown = notice && notice->gameObject().activeInHierarchy();
    if (noticeShown && (!noticeWas_ || notice->text() != noticeText_)) {
      noticeText_ = notice->text();
      log.Emit("notice", {{"text", noticeText_}});
    }
    noticeWas_ = noticeShown;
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
  bool noticeWas_ = false;
  std::string noticeText_;
};

const RegisterObserver screens("screens", [] { return std::make_unique<ScreenObserver>(); });

}  // namespace
}  // namespace sd::sim
