#pragma once
// A bar that slides back and forth between two points.
#include "engine/core/CachedPosition.h"
#include "engine/core/Engine.h"

class stickObs : public sd::Behaviour {
  SD_COMPONENT(stickObs)

 public:
  float moveSpeed = 3;
  sd::Ref<sd::Transform> startPos;
  sd::Ref<sd::Transform> lastPos;

  void Update() override;
  bool change() const { return change_; }

 private:
  bool change_ = false;
  sd::CachedPosition goal_, here_;
};
