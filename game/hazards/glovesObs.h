#pragma once
// A swinging glove: turns to a heading, spins freely for two seconds, then turns to the heading a
// quarter turn further on, and so on.
#include "engine/core/Engine.h"
#include "game/hazards/YawCache.h"

class glovesObs : public sd::Behaviour {
  SD_COMPONENT(glovesObs)

 public:
  // True while turning toward the heading; false while spinning freely.
  bool rotate = true;
  // Free-spin rate, degrees per second about the object's own vertical axis.
  float speed = -60;

  void Update() override;
  // The heading the glove turns to, in degrees about the world vertical axis (never wrapped).
  int heading() const { return value; }

 private:
  sd::Routine stoprot();

  int value = -90;
  // The free spin's turn a frame and the heading's rotation, made again only when they change.
  YawCache spin_, heading_;
};
