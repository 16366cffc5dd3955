#pragma once
// The anchor points of a runner model: hats and glasses, a skin's decoration, the leader's crown.
#include "engine/core/Engine.h"

class PosSkin : public sd::Behaviour {
  SD_COMPONENT(PosSkin)

 public:
  sd::Ref<sd::Transform> posSkin;
  sd::Ref<sd::Transform> posSkinBonus;
  sd::Ref<sd::Transform> posCrow;
};
