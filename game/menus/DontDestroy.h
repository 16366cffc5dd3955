#pragma once
// The persistent root: placed in the start scene, it survives every scene load and keeps what
// must outlive the levels: the six shared panels, the worn items and the routine that dresses a
// model in them, the rate prompt, and the layer masks the runners use.
#include <vector>

#include "engine/core/Engine.h"
#include "game/menus/SkinInfo.h"

namespace sd {
class Animator;
class SkinnedMeshRenderer;
}  // namespace sd
class SettingPanel;
class LevelPanel;
class ShopPanel;
class PanelConfirm;
class NoticePanel;
class PausePanel;

class DontDestroy : public sd::Behaviour {
  SD_COMPONENT(DontDestroy)

 public:
  static inline sd::Ref<DontDestroy> Instance;

  sd::Ref<SettingPanel> settingPanel;
  sd::Ref<LevelPanel> levelPanel;
  sd::Ref<ShopPanel> shopPanel;
  sd::Ref<PanelConfirm> confirmPanel;
  sd::Ref<NoticePanel> noticePanel;
  sd::Ref<PausePanel> pausePanel;
  // Layers that an AI runner's look-ahead ray tests.
  int maskEnemy = ~0;
  int maskEnemy2 = ~0;
  // The worn items, at most one of each kind, each at the place its kind was first added.
  std::vector<SkinInfo> skinCurrent;

  void Awake() override;
  // Builds the shop, which fills the worn items from the stored item states.
  void Start() override;

  // Makes `skin` the worn item of its kind.
  void UpdateSkinCurrent(const SkinInfo& skin);
  // Dresses one model in one item. `anim` may be null: a dance is then not started.
  void setSkinForMode(const SkinInfo& infor, sd::SkinnedMeshRenderer* skinPrototype, sd::Transform* parent,
                      sd::Transform* skinCombo, sd::Animator* anim);

  // Counts one more ask; true only for the first ask of the run while the user has not rated.
  bool checkRate();
  // The rate prompt: yes stores the answer and opens the store listing.
  void ShowRate();
  // The store listing address with the query key "id" set to the application identifier; empty
  // (with an error logged) when the setting "storeListing" is missing.
  static std::string StoreListingUrl();
  void testVideo();

 private:
  static void PlaceDecoration(const SkinInfo& infor, sd::Transform* anchor);
  int rateCount = 0;
};
