#pragma once
// The start scene's loader: first-run initialisation, then the highest open level.
#include "engine/core/Engine.h"

class levelloader : public sd::Behaviour {
  SD_COMPONENT(levelloader)

 public:
  void Start() override;
};
