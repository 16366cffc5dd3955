#pragma once
// A punching post that spins without pause.
#include "engine/core/Engine.h"
#include "game/hazards/YawCache.h"

class punch : public sd::Behaviour {
  SD_COMPONENT(punch)

 public:
  void Update() override;

 private:
  // The turn a frame, made again only when the frame time changes (in a fixed-rate run, never).
  YawCache turn_;
};
