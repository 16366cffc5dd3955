#pragma once
// A runner's progress bar on the HUD: how far the runner is from the start platform, against the
// straight-line distance between the start and finish platforms.
#include "engine/core/CachedPosition.h"
#include "engine/core/Engine.h"

namespace sd {
class Slider;
}

class SliderScript : public sd::Behaviour {
  SD_COMPONENT(SliderScript)

 public:
  sd::Ref<sd::Slider> mainSlider;
  float platformDistance = 0;
  float Progress = 0;
  sd::Ref<sd::Transform> PlatformA;
  sd::Ref<sd::Transform> PlatformB;
  sd::Ref<sd::Transform> Player;
  bool isPlayer = false;

  void Start() override;
  void Update() override;
  float value() const;

 private:
  sd::CachedPosition platformA_, platformB_;
};
