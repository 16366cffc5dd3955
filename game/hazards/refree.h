#pragma once
// A referee figure beside the course that keeps facing the player's runner.
#include "engine/core/Engine.h"

class refree : public sd::Behaviour {
  SD_COMPONENT(refree)

 public:
  void Update() override;
};
