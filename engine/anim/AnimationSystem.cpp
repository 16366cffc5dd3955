#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"
#include "engine/anim/StickFigure.h"
#include "engine/core/Time.h"

namespace sd {

void AnimationSystem::Add(Animator& a) { animators_.Add(a); }
void AnimationSystem::Remove(Animator& a) { animators_.Remove(a); }

void AnimationSystem::Add(StickFigure& f) { figures_.Add(f); }
void AnimationSystem::Remove(StickFigure& f) { figures_.Remove(f); }

void AnimationSystem::PoseFigures() {
  figures_.ForEach([](StickFigure& f) {
    if (f.isActiveAndEnabled()) f.UpdatePose();
  });
}

void AnimationSystem::PostUpdate() {
  // Event handlers may enable, disable or destroy animators; the list copes with that.
  const float dt = Time::deltaTime();
  animators_.ForEach([dt](Animator& a) {
    if (a.isActiveAndEnabled()) a.Advance(dt);
  });
}

}  // namespace sd
