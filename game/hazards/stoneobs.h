#pragma once
// A stone dropper: once armed, releases its child stones one after another in child order, one
// every waitTime seconds, until every child has been released.
#include "engine/core/Engine.h"

class stoneobs : public sd::Behaviour {
  SD_COMPONENT(stoneobs)

 public:
  // Index of the next child stone to release.
  int childNo = 0;
  // Delay before each release, in seconds.
  float waitTime = 0.2f;

  void Update() override;
  // Arms the dropper; bound to a scene event (a trigger the runners pass).
  void TurnOnBool();
  // Disarms it. A release already waiting still happens, and re-arms the dropper.
  void SetUp();

  bool armed() const { return strt; }

 private:
  sd::Routine DropStones();

  bool strt = false;
};
