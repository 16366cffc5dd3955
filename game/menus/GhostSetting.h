#pragma once
// The settings panel's ghost switch: a button whose caption says whether the ghost of the best
// run is raced against ("GHOST: ON" or "GHOST: OFF"); a tap turns it the other way.
#include "engine/core/Engine.h"

namespace sd {
class Button;
class Text;
}  // namespace sd

class GhostSetting : public sd::Behaviour {
  SD_COMPONENT(GhostSetting)

 public:
  sd::Ref<sd::Button> btnGhost;
  sd::Ref<sd::Text> txtGhost;

  void Start() override;
  void OnEnable() override;
  void OnButtonGhost();

 private:
  void ShowState();
};
