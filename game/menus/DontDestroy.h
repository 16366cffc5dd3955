#pragma once
// The persistent root: survives every scene load and keeps what must outlive the levels, among it
// the worn items and the layer masks the runners use.
#include <vector>

#include "engine/core/Engine.h"
#include "game/menus/SkinInfo.h"

namespace sd {
class Animator;
class SkinnedMeshRenderer;
}  // namespace sd

class DontDestroy : public sd::Behaviour {
  SD_COMPONENT(DontDestroy)

 public:
  static inline sd::Ref<DontDestroy> Instance;

  // Layers that an AI runner's look-ahead ray tests.
  int maskEnemy = ~0;
  int maskEnemy2 = ~0;
  // The worn items, at most one of each kind.
  std::vector<SkinInfo> skinCurrent;

  void Awake() override;

  // Makes `skin` the worn item of its kind.
  void UpdateSkinCurrent(const SkinInfo& skin);
  // Dresses one model in one item. `anim` may be null: a dance is then not started.
  void setSkinForMode(const SkinInfo& infor, sd::SkinnedMeshRenderer* skinPrototype, sd::Transform* parent,
                      sd::Transform* skinCombo, sd::Animator* anim);

 private:
  static void PlaceDecoration(const SkinInfo& infor, sd::Transform* anchor);
  int rateCount = 0;
};
