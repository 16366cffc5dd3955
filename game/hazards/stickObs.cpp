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
  // The ends of the track stand still, and the bar is moved by this alone: most frames both
  // positions are the ones read the frame before.
  sd::Transform& t = transform();
  const sd::Vector3 goal = goal_.Of(*target);
  t.setPosition(sd::math::MoveTowards(here_.Of(t), goal, moveSpeed * sd::Time::deltaTime()));
  if (sd::math::Distance(here_.Of(t), goal) < 0.1f) change_ = !change_;
}
