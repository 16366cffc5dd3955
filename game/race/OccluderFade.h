#pragma once
// On the race camera: whatever comes between the camera and the player's runner (a moving block,
// a tunnel wall, a glove's beam) fades to a ghost of itself, so the runner stays in view; it comes
// back once the view is clear. The runners themselves and the ground under them never fade.
#include <vector>

#include "engine/core/Engine.h"

namespace sd {
class Renderer;
}

class OccluderFade : public sd::Behaviour {
  SD_COMPONENT(OccluderFade)

 public:
  // What is left of a faded object's opacity, and how fast it fades (fractions a second).
  float fadedAlpha = 0.3f;
  float fadeSpeed = 6;

  void LateUpdate() override;
  void OnDisable() override;

  // For tests: how far an object's renderer has faded (0 clear, 1 faded), -1 when it is not watched.
  float FadeOf(const sd::GameObject& object) const;

 private:
  struct Watched {
    sd::Ref<sd::Renderer> renderer;
    sd::Vector3 localMin{0}, localMax{0};
    float baseAlpha = 1;
    float fade = 0;
  };
  void Collect();
  void Apply(Watched& w) const;

  std::vector<Watched> watched_;
  bool collected_ = false;
};
