#include "game/hazards/punch.h"

SD_REGISTER_COMPONENT_BASE(punch, sd::Behaviour)

void punch::Register(sd::TypeBuilder<punch>&) {}

// A turn about the post's own vertical axis, as Rotate makes it.
void punch::Update() {
  sd::Transform& t = transform();
  t.setLocalRotation(t.localRotation() * turn_.Yaw(-140 * sd::Time::deltaTime()));
}
