#pragma once
// A punching post that spins without pause.
#include "engine/core/Engine.h"

class punch : public sd::Behaviour {
  SD_COMPONENT(punch)

 public:
  void Update() override;
};
