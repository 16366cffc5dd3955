// Watches the screens: the level canvas's panels, the persistent panels, the results screens as
// they open and every text the notice panel shows.
#include <array>
#include <string>
#include <vector>

#include "apps/common/Extensions.h"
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
    // The panels to watch this frame, in this order (a fixed list: nothing is made per frame).
    std::array<std::pair<Slot, GameObject*>, kSlots> panels;
    size_t count = 0;
    if (canvas) {
      panels[count++] = {kMenu, canvas->menuPanel.get()};
      panels[count++] = {kHud, canvas->uIPanel.get()};
      panels[count++] = {kWin, canvas->winPanel.get()};
      panels[count++] = {kFail, canvas->failPanel.get()};
    }
    NoticePanel* notice = nullptr;
    if (const DontDestroy* root = DontDestroy::Instance.get()) {
      auto object = [](const auto& panel) { return panel ? &panel->gameObject() : nullptr; };
      notice = root->noticePanel.get();
      panels[count++] = {kSetting, object(root->settingPanel)};
      panels[count++] = {kLevel, object(root->levelPanel)};
      panels[count++] = {kShop, object(root->shopPanel)};
      panels[count++] = {kConfirm, object(root->confirmPanel)};
      panels[count++] = {kNotice, object(root->noticePanel)};
      panels[count++] = {kPause, object(root->pausePanel)};
    }
    // A notice is reported when it comes up, and again when a new text replaces the one on show.
    const bool noticeShown = notice && notice->gameObject().activeInHierarchy();
    if (noticeShown && (!noticeWas_ || notice->text() != noticeText_)) {
      noticeText_ = notice->text();
      log.Emit("notice", {{"text", noticeText_}});
    }
    noticeWas_ = noticeShown;
    for (size_t i = 0; i < count; ++i) {
      const auto [slot, panel] = panels[i];
      const char* name = kNames[slot];
      const bool shown = panel && panel->activeInHierarchy();
      bool& was = shown_[slot];
      if (shown == was) continue;
      was = shown;
      log.Emit("panel", {{"name", name}, {"shown", shown}});
      if (!shown) continue;
      if (slot == kWin)
        log.Emit(
            "win_screen",
            {{"level", canvas->levelNo}, {"round", canvas->currentRound()}, {"coins", DataCache::NumCoin()}});
      if (slot == kFail)
        log.Emit("loss_screen", {{"level", canvas->levelNo}, {"round", canvas->currentRound()}});
    }
  }

 private:
  enum Slot { kMenu, kHud, kWin, kFail, kSetting, kLevel, kShop, kConfirm, kNotice, kPause, kSlots };
  static constexpr const char* kNames[kSlots] = {"menuPanel",    "uIPanel",    "winPanel",  "failPanel",
                                                 "settingPanel", "levelPanel", "shopPanel", "confirmPanel",
                                                 "noticePanel",  "pausePanel"};
  // Whether each panel was on screen after the last frame, across scene loads.
  std::array<bool, kSlots> shown_{};
  bool noticeWas_ = false;
  std::string noticeText_;
};

const RegisterObserver screens("screens", [] { return std::make_unique<ScreenObserver>(); });

}  // namespace
}  // namespace sd::sim
