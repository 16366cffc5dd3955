#pragma once
// The hand-over from the course to the finish stretch, on every runner. The course path names
// EnterFinishStretch as its end operation, so a runner's follower calls it on reaching the end of
// the course. From then on the runner is a physics body pushed along world forward: the follower
// is switched off for good, the AI's course behaviour stops, and the finale component takes over
// (its first frame makes the body dynamic).
#include "engine/core/Engine.h"

class FinishLine : public sd::Behaviour {
  SD_COMPONENT(FinishLine)

 public:
  void EnterFinishStretch();
  bool entered() const { return entered_; }

 private:
  bool entered_ = false;
};
