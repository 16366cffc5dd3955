#include "game/menus/DontDestroy.h"

#include "engine/anim/Animator.h"
#include "engine/core/Reset.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"

SD_REGISTER_COMPONENT_BASE(DontDestroy, sd::Behaviour)

SD_ON_RESET(DontDestroy, ResetOrder::Game, [] { DontDestroy::Instance = nullptr; })

void DontDestroy::Register(sd::TypeBuilder<DontDestroy>& t) {
  t.executionOrder(-110)
      .field("maskEnemy", &DontDestroy::maskEnemy)
      .field("maskEnemy2", &DontDestroy::maskEnemy2);
}

void DontDestroy::Awake() {
  if (Instance) return;  // a later root is neither published nor marked
  Instance = this;
  sd::DontDestroyOnLoad(&gameObject());
}

void DontDestroy::UpdateSkinCurrent(const SkinInfo& skin) {
  for (SkinInfo& s : skinCurrent) {
    if (s.typeSkin == skin.typeSkin) {
      s = skin;
      return;
    }
  }
  skinCurrent.push_back(skin);
}

void DontDestroy::PlaceDecoration(const SkinInfo& infor, sd::Transform* anchor) {
  if (!anchor || infor.decoObject.empty()) return;
  auto r = sd::SceneLoader::InstantiatePrefab(infor.decoObject, anchor);
  if (!r.ok) {
    sd::Log::Error("decoration of item {}: {}", infor.id, r.message());
    return;
  }
  for (sd::GameObject* g : r.roots) {
    g->transform().setLocalPosition({0, 0, 0});
    g->transform().setLocalRotation({1, 0, 0, 0});
    g->transform().setLocalScale({1, 1, 1});
  }
}

void DontDestroy::setSkinForMode(const SkinInfo& infor, sd::SkinnedMeshRenderer* skinPrototype,
                                 sd::Transform* parent, sd::Transform* skinCombo, sd::Animator* anim) {
  switch (infor.typeSkin) {
    case SkinType::skin:
      sd::Log::Info(" set skin  {}", infor.id);
      if (skinPrototype && infor.skinMaterial) skinPrototype->setSharedMaterial(infor.skinMaterial);
      if (!infor.decoObject.empty()) {
        sd::Log::Info(" set skin deco {}", infor.decoObject);
        PlaceDecoration(infor, skinCombo);
      }
      break;
    case SkinType::hat:
    case SkinType::glass:
      sd::Log::Info(" set deeco {}", infor.id);
      if (infor.id < 0) return;
      PlaceDecoration(infor, parent);
      break;
    case SkinType::dance:
      if (anim) anim->Play(infor.name);
      break;
  }
}
