#pragma once
// Spectators beside the course: while the race runs the figures (the children of this object)
// hop one after another, one unit up and back down, so a wave runs through the crowd.
#include <vector>

#include "engine/core/Engine.h"

class crowd : public sd::Behaviour {
  SD_COMPONENT(crowd)

 public:
  // Hop speed, units per second.
  float speed = 7;

  void Start() override;
  void Update() override;

  // The child hopping now, and whether it is on its way down.
  int hopping() const { return childno; }
  bool comingDown() const { return listno == 1; }

 private:
  // The hop targets of child `childno`, taken from where it stands now.
  void TakeTargets();

  int childno = 0;
  int listno = 0;
  sd::Vector3 newpos{0, 0, 0};
  sd::Vector3 oldpos{0, 0, 0};
  std::vector<sd::Vector3> movelist;
};
