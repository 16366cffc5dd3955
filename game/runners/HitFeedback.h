#pragma once
// What a player sees when a hazard knocks the runner down: a short shake of the race camera
// (unless the "Reduce motion" setting is on), a flash of the runner's body and a puff of dust at
// the point of impact. Sits on the player's runner; the runner calls Play() when it is hit.
#include "engine/core/Engine.h"

namespace sd {
class ParticleSystem;
class SkinnedMeshRenderer;
}  // namespace sd

class HitFeedback : public sd::Behaviour {
  SD_COMPONENT(HitFeedback)

 public:
  sd::Ref<sd::SkinnedMeshRenderer> body;
  sd::Ref<sd::ParticleSystem> puff;
  sd::Color flashColor{1, 1, 1, 1};
  float flashSeconds = 0.3f;
  int puffCount = 14;
  float shakeSeconds = 0.35f;
  float shakeAmplitude = 0.25f;  // units, at the start of the shake

  void Play();
  void Update() override;

  bool flashing() const { return flashLeft_ > 0; }

 private:
  float flashLeft_ = 0;
  sd::Color base_{1, 1, 1, 1};
};
