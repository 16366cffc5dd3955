/*
 * Update runs the stone's cycle from `down`: toward newPos while it is true, then back to
 * startPos, where the component disables itself and waits to be enabled again.
 */
#include "game/hazards/DropStones.h"

SD_REGISTER_COMPONENT_BASE(DropStones, sd::Behaviour)

void DropStones::Register(sd::TypeBuilder<DropStones>& t) {
  t.field("valueY", &DropStones::valueY).op("SetUp", &DropStones::SetUp);
}

void DropStones::Start() {
  posStart = transform().position();
  startPos = transform().localPosition();
  newPos = {startPos.x, valueY, startPos.z};
  down = true;
}

void DropStones::Update() {
  sd::Transform& t = transform();
  const float dt = sd::Time::deltaTime();
  if (down) {
    t.setLocalPosition(sd::math::MoveTowards(t.localPosition(), newPos, speed * dt));
    if (sd::math::Distance(t.localPosition(), newPos) < 0.1f) down = false;
  } else {
    t.setLocalPosition(sd::math::MoveTowards(t.localPosition(), startPos, 2 * speed * dt));
    if (sd::math::Distance(t.localPosition(), startPos) < 0.1f) setEnabled(false);
  }
}

// Resets position and direction but not the enabled state, so a disabled stone stays still until
// something enables it.
void DropStones::SetUp() {
  down = true;
  transform().setPosition(posStart);
}
