#pragma once
// A block that travels round a closed chain of way points: the first two legs at 5 units per
// second, the others at 10, and one still frame after the last way point.
#include <vector>

#include "engine/core/CachedPosition.h"
#include "engine/core/Engine.h"

class squareMoveObs : public sd::Behaviour {
  SD_COMPONENT(squareMoveObs)

 public:
  // Parent whose direct children are the way points, in child order.
  sd::Ref<sd::Transform> pathWays;
  // The way points in travel order: the scene's entries, then pathWays' children.
  std::vector<sd::Ref<sd::Transform>> pathWayList;
  // Rewritten every frame from the leg being travelled.
  float moveSpeed = 0;

  void Start() override;
  void Update() override;
  // Index in pathWayList of the way point being approached.
  int target() const { return count; }

 private:
  void movementMethod();

  int count = 0;
  sd::CachedPosition goal_, here_;
};
