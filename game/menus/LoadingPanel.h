#pragma once
// The start scene's loader with a progress bar: the first-run initialisation, then the highest
// open level, loaded asynchronously while the bar follows the load.
#include "engine/core/Engine.h"

namespace sd {
class Slider;
}

class LoadingPanel : public sd::Behaviour {
  SD_COMPONENT(LoadingPanel)

 public:
  sd::Ref<sd::Slider> progess;

  void Start() override;
  sd::Routine LoadAsyScene(int sceneIndex);
};
