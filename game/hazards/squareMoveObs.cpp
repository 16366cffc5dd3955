#include "game/hazards/squareMoveObs.h"

SD_REGISTER_COMPONENT_BASE(squareMoveObs, sd::Behaviour)

void squareMoveObs::Register(sd::TypeBuilder<squareMoveObs>& t) {
  t.field("pathWays", &squareMoveObs::pathWays)
      .field("pathWayList", &squareMoveObs::pathWayList)
      .field("moveSpeed", &squareMoveObs::moveSpeed);
}

void squareMoveObs::Start() {
  if (!pathWays) return;
  for (sd::Transform* point : pathWays->children()) pathWayList.emplace_back(point);
}

void squareMoveObs::Update() { movementMethod(); }

void squareMoveObs::movementMethod() {
  if (count >= static_cast<int>(pathWayList.size())) {
    count = 0;
    return;
  }
  const sd::Transform* point = pathWayList[static_cast<size_t>(count)].get();
  if (!point) {
    // A way point that has been destroyed is passed over.
    ++count;
    return;
  }
  moveSpeed = count <= 1 ? 5.0f : 10.0f;
  // The way points stand still, and the block is moved by this alone: most frames both positions
  // are the ones read the frame before.
  sd::Transform& t = transform();
  const sd::Vector3 goal = goal_.Of(*point);
  t.setPosition(sd::math::MoveTowards(here_.Of(t), goal, moveSpeed * sd::Time::deltaTime()));
  if (sd::math::Distance(here_.Of(t), goal) < 0.1f) ++count;
}
