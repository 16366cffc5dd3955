#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"

namespace sd {

void AnimationSystem::Add(Animator& a) {
  Ref<Animator> r(&a);
  if (std::find(animators_.begin(), animators_.end(), r) == animators_.end()) animators_.push_back(r);
}

void AnimationSystem::Remove(Animator& a) {
  Ref<Animator> r(&a);
  animators_.erase(std::remove(animators_.begin(), animators_.end(), r), animators_.end());
}

void AnimationSystem::PostUpdate() {
  animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
  // Event handlers may enable, disable or destroy animators: work on a copy and look again.
  const std::vector<Ref<Animator>> snapshot = animators_;
  const float dt = Time::deltaTime();
  for (const Ref<Animator>& r : snapshot) {
    Animator* a = r.get();
    if (a && a->isActiveAndEnabled()) a->Advance(dt);
  }
}

}  // namespace sd
