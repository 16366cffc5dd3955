/*
 * Each frame moves the bar toward one end and flips `change_` within 0.1 units of it. The first
 * trip goes to startPos, since the flag begins false; a missing target holds the bar still.
 */
#include "game/hazards/stickObs.h"

SD_REGISTER_COMPONENT_BASE(stickObs, sd::Behaviour)

void stickObs::Register(sd::TypeBuilder<stickObs>& t) {
  t.field("moveSpeed", &stickObs::moveSpeed)
      .field("startPos", &stickObs::startPos)
      .field("lastPos", &stickObs::lastPos);
}

void stickObs::Update() {
  sd::Transform* target = change_ ? lastPos.get() : startPos.get();
  if (!target) return;
  const sd::Vector3 goal = target->position();
  transform().setPosition(
      sd::math::MoveTowards(transform().position(), goal, moveSpeed * sd::Time::deltaTime()));
  if (sd::math::Distance(transform().position(), goal) < 0.1f) change_ = !change_;
}
