// Watches the menus: the level chosen on the level grid, items bought and put into use in the
// shop, the rate prompt, and the web addresses the game opens (recorded, never handed to a
// browser).
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "apps/common/Extensions.h"
#include "engine/core/Engine.h"
#include "engine/device/Application.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/menus/ButtonLevel.h"
#include "game/menus/ButtonShopUI.h"
#include "game/menus/DontDestroy.h"
#include "game/menus/LevelPanel.h"
#include "game/menus/PanelConfirm.h"
#include "game/menus/ShopPanel.h"
#include "game/runners/playerScript.h"
#include "game/services/DataCache.h"

namespace sd::sim {
namespace {

const char* KindName(SkinType t) {
  switch (t) {
    case SkinType::skin: return "skin";
    case SkinType::hat: return "hat";
    case SkinType::glass: return "glass";
    case SkinType::dance: return "dance";
  }
  return "?";
}

class MenuObserver : public Observer {
 public:
  MenuObserver() : state_(std::make_shared<State>()) {
    Application::SetUrlOpener([state = state_](const std::string& url) {
      if (state->log) state->log->Emit("link_opened", {{"url", url}});
      return true;
    });
  }

  // What the player's runner wears as the level starts: its body's material and the decorations on
  // its anchors.
  void SceneLoaded(int, nlohmann::json& fields) override {
    playerScript* player = playerScript::Instacne.get();
    if (!player) return;
    nlohmann::json runner = {{"decorations", nlohmann::json::array()}};
    if (Transform* mesh = player->transform().Find("Body/Model/Mesh"))
      if (auto* r = mesh->gameObject().GetComponent<SkinnedMeshRenderer>(); r && r->sharedMaterial())
        runner["material"] = r->sharedMaterial()->name;
    for (Transform* anchor : {player->skinTrans.get(), player->skinComboTrans.get()})
      if (anchor)
        for (Transform* c : anchor->children())
          if (!c->gameObject().destroyPending()) runner["decorations"].push_back(c->gameObject().name);
    fields["runner"] = runner;
  }

  void AfterFrame(EventLog& log) override {
    state_->log = &log;
    DontDestroy* root = DontDestroy::Instance.get();
    if (!root) return;
    HookLevelButtons(root);
    WatchShop(root, log);
    WatchWorn(root, log);
    WatchRatePrompt(root, log);
  }

 private:
  struct State {
    EventLog* log = nullptr;
  };

  // A click on an open level button chooses that level (the button's own listener runs first).
  void HookLevelButtons(DontDestroy* root) {
    LevelPanel* panel = root->levelPanel.get();
    if (!panel) return;
    const auto& buttons = panel->LevelButtons;
    for (size_t i = 0; i < buttons.size(); ++i) {
      const auto& b = buttons[i];
      if (!b || !b->levelbtn) continue;
      // The grid hardly ever changes: a button seen in the same place before is passed over at once.
      const std::uint64_t id = b->instanceId();
      if (i < hookedAt_.size() && hookedAt_[i] == id) continue;
      if (hookedAt_.size() <= i) hookedAt_.resize(i + 1, 0);
      hookedAt_[i] = id;
      if (!hooked_.insert(id).second) continue;
      b->levelbtn->onClick.AddListener([state = state_, button = Ref<ButtonLevel>(b.get())] {
        if (state->log && button && !button->isLock)
          state->log->Emit("level_chosen", {{"level", button->index + 1}});
      });
    }
  }

  // An item button that stops being locked was bought.
  void WatchShop(DontDestroy* root, EventLog& log) {
    ShopPanel* shop = root->shopPanel.get();
    if (!shop) return;
    const auto& buttons = shop->btnShopUIs;
    for (size_t i = 0; i < buttons.size(); ++i) {
      const auto& b = buttons[i];
      if (!b) continue;
      // The button's entry, found through its place in the list when it was there last frame.
      const std::uint64_t id = b->instanceId();
      bool fresh = false;
      bool* wasLocked = nullptr;
      if (i < lockedAt_.size() && lockedAt_[i].first == id) {
        wasLocked = lockedAt_[i].second;
      } else {
        auto [it, added] = locked_.emplace(id, b->isLock);
        fresh = added;
        wasLocked = &it->second;
        if (lockedAt_.size() <= i) lockedAt_.resize(i + 1, {0, nullptr});
        lockedAt_[i] = {id, wasLocked};
      }
      if (!fresh && *wasLocked && !b->isLock)
        log.Emit("shop_bought", {{"id", b->infor.id}, {"coins", DataCache::NumCoin()}});
      *wasLocked = b->isLock;
    }
  }

  // Every change of the worn items after the first look.
  void WatchWorn(DontDestroy* root, EventLog& log) {
    const std::vector<SkinInfo>& items = root->skinCurrent;
    auto worn = [&](size_t i) {
      return std::pair<int, int>(static_cast<int>(items[i].typeSkin), items[i].id);
    };
    // Most frames nothing changed: nothing to report and nothing to keep anew.
    bool same = seenWorn_ && items.size() == worn_.size();
    for (size_t i = 0; same && i < items.size(); ++i) same = worn_[i] == worn(i);
    if (same) return;
    if (seenWorn_) {
      for (size_t i = 0; i < items.size(); ++i) {
        if (i < worn_.size() && worn_[i] == worn(i)) continue;
        log.Emit("item_worn", {{"id", items[i].id}, {"kind", KindName(items[i].typeSkin)}});
      }
    }
    seenWorn_ = true;
    worn_.clear();
    for (size_t i = 0; i < items.size(); ++i) worn_.push_back(worn(i));
  }

  void WatchRatePrompt(DontDestroy* root, EventLog& log) {
    PanelConfirm* confirm = root->confirmPanel.get();
    const bool shown = confirm && confirm->gameObject().activeInHierarchy() && confirm->txtTitle &&
                       confirm->txtTitle->text == "Rate us";
    if (shown && !rateShown_) log.Emit("rate_prompt");
    rateShown_ = shown;
  }

  std::shared_ptr<State> state_;
  std::set<std::uint64_t> hooked_;
  std::map<std::uint64_t, bool> locked_;
  // By place in the level grid and in the shop's list: the button last seen there (its id) and,
  // for the shop, its entry in locked_ (entries are never removed, so the pointers hold).
  std::vector<std::uint64_t> hookedAt_;
  std::vector<std::pair<std::uint64_t, bool*>> lockedAt_;
  std::vector<std::pair<int, int>> worn_;
  bool seenWorn_ = false;
  bool rateShown_ = false;
};

const RegisterObserver menus("menus", [] { return std::make_unique<MenuObserver>(); });

}  // namespace
}  // namespace sd::sim
