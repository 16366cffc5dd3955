/*
 * Keeps one published root across scene loads and dresses runner models from it. Awake publishes
 * the first instance and Start has the shop built, if there is one. Worn items are held in a list
 * with one entry a kind, and setSkinForMode puts a single item on a single model, so a full outfit
 * takes one call for each entry. The rate prompt runs through the shared confirm panel.
 */
#include "game/menus/DontDestroy.h"

#include "engine/anim/Animator.h"
#include "engine/core/Prefab.h"
#include "engine/core/Reset.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Application.h"
#include "engine/device/UrlQuery.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/menus/LevelPanel.h"
#include "game/menus/NoticePanel.h"
#include "game/menus/PanelConfirm.h"
#include "game/menus/PausePanel.h"
#include "game/menus/SettingPanel.h"
#include "game/menus/ShopPanel.h"
#include "game/services/AdmobAds.h"
#include "game/services/DataCache.h"
#include "game/services/ObjectPoolExtensions.h"

SD_REGISTER_COMPONENT_BASE(DontDestroy, sd::Behaviour)

SD_ON_RESET(DontDestroy, ResetOrder::Game, [] { DontDestroy::Instance = nullptr; })

void DontDestroy::Register(sd::TypeBuilder<DontDestroy>& t) {
  // Later than the loading panel's -130, whose Start does the first-run initialisation that the
  // shop's item states depend on.
  t.executionOrder(-110)
      .field("settingPanel", &DontDestroy::settingPanel)
      .field("levelPanel", &DontDestroy::levelPanel)
      .field("shopPanel", &DontDestroy::shopPanel)
      .field("confirmPanel", &DontDestroy::confirmPanel)
      .field("noticePanel", &DontDestroy::noticePanel)
      .field("pausePanel", &DontDestroy::pausePanel)
      .field("maskEnemy", &DontDestroy::maskEnemy)
      .field("maskEnemy2", &DontDestroy::maskEnemy2)
      .op("ShowRate", &DontDestroy::ShowRate)
      .op("testVideo", &DontDestroy::testVideo);
}

void DontDestroy::Awake() {
  if (Instance) return;  // a later root is neither published nor marked
  Instance = this;
  sd::DontDestroyOnLoad(&gameObject());
  // The player's own choice of language, over the one the program took from the system's.
  SettingPanel::ApplyStoredLanguage();
}

void DontDestroy::Start() {
  if (shopPanel) shopPanel->InitShop();
}

// Overwrites the entry of the same kind in place, so the order of the list holds: with a skin and
// then hat 4 worn, hat 7 gives the skin and then hat 7. A kind not yet worn goes to the end.
void DontDestroy::UpdateSkinCurrent(const SkinInfo& skin) {
  for (SkinInfo& s : skinCurrent) {
    if (s.typeSkin == skin.typeSkin) {
      s = skin;
      return;
    }
  }
  skinCurrent.push_back(skin);
}

// Spawns the item's decoration under the anchor, then sets its local position to zero and its
// local scale to one, so that it sits at the anchor's origin. Without an anchor or a template
// nothing is spawned.
void DontDestroy::PlaceDecoration(const SkinInfo& infor, sd::Transform* anchor) {
  sd::GameObject* templ = infor.decoObject ? infor.decoObject->get() : nullptr;
  if (!anchor || !templ) return;
  sd::GameObject* deco = ObjectPoolExtensions::Spawn(templ, anchor, sd::Vector3(0, 0, 0));
  if (!deco) return;
  deco->transform().setLocalPosition({0, 0, 0});
  deco->transform().setLocalScale({1, 1, 1});
}

// The item's kind decides which arguments are used: a skin takes the renderer and hangs its
// decoration on `skinCombo`, a hat or glasses hang on `parent`, and a dance plays the animator
// state that bears the item's name.
void DontDestroy::setSkinForMode(const SkinInfo& infor, sd::SkinnedMeshRenderer* skinPrototype,
                                 sd::Transform* parent, sd::Transform* skinCombo, sd::Animator* anim) {
  switch (infor.typeSkin) {
    case SkinType::skin:
      sd::Log::Info(" set skin  {}", infor.id);
      if (skinPrototype && infor.skinMaterial) skinPrototype->setSharedMaterial(infor.skinMaterial);
      if (infor.decoObject) {
        sd::GameObject* templ = infor.decoObject->get();
        sd::Log::Info(" set skin deco {}", templ ? templ->name : infor.decoObject->file());
        PlaceDecoration(infor, skinCombo);
      }
      break;
    case SkinType::hat:
    case SkinType::glass:
      sd::Log::Info(" set deeco {}", infor.id);
      // A negative id places nothing, even if the item has a decoration.
      if (infor.id < 0) return;
      PlaceDecoration(infor, parent);
      break;
    case SkinType::dance:
      if (anim) anim->Play(infor.name);
      break;
  }
}

// The count rises on every call, rated or not, so the second call returns false whatever came of
// the first.
bool DontDestroy::checkRate() {
  ++rateCount;
  return !DataCache::CheckRated() && rateCount == 1;
}

std::string DontDestroy::StoreListingUrl() {
  const auto& settings = sd::SceneManager::settings();
  auto it = settings.find("storeListing");
  if (it == settings.end() || !it->is_string() || it->get<std::string>().empty()) {
    sd::Log::Error("settings: \"storeListing\" (the store listing address) is not set");
    return {};
  }
  return sd::WithQueryValue(it->get<std::string>(), "id", sd::Application::identifier());
}

void DontDestroy::ShowRate() {
  sd::Log::Info("Show rate");
  if (!confirmPanel) return;
  confirmPanel->ShowConfirm(
      "Rate us", "Please rate and help us get better.",
      [] {
        // Stored before the address is looked up, so a yes counts even when no listing is set.
        DataCache::CheckRated(true);
        const std::string url = StoreListingUrl();
        if (!url.empty()) sd::Application::OpenURL(url);
      },
      nullptr);
}

void DontDestroy::testVideo() {
  AdmobAds* service = AdmobAds::Instance.get();
  if (!service) {
    sd::Log::Info("=====> AdmobAds.Instance is missing");
    return;
  }
  if (!service->checkHasVideo()) sd::Log::Info("=====> video not loaded");
  service->ShowVideoAds([] { sd::Log::Info("=====> video show ok"); });
}
