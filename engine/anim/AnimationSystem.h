#pragma once
// Advances every enabled animator once a frame, after Update and the due routines and before
// LateUpdate, so LateUpdate sees this frame's poses.
#include <vector>

#include "engine/core/World.h"

namespace sd {

class Animator;

class AnimationSystem : public System {
 public:
  void Add(Animator& a);
  void Remove(Animator& a);
  void PostUpdate() override;

 private:
  std::vector<Ref<Animator>> animators_;  // in the order they were enabled
};

}  // namespace sd
