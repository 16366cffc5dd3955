#pragma once
// A treadmill belt whose texture scrolls. The runners' slowing and knock-back come from the
// course events at the belt's ends, not from here.
#include "engine/core/Engine.h"

namespace sd {
class Renderer;
}

class threadmill : public sd::Behaviour {
  SD_COMPONENT(threadmill)

 public:
  void Awake() override;
  void Update() override;
  float scrolled() const { return scaleY; }

 private:
  sd::Ref<sd::Renderer> mesh;
  float scaleY = 0;
};
