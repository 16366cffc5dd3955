/*
 * Turns by 140 degrees per second, whatever the frame rate.
 */
#include "game/hazards/punch.h"

SD_REGISTER_COMPONENT_BASE(punch, sd::Behaviour)

void punch::Register(sd::TypeBuilder<punch>&) {}

void punch::Update() { transform().Rotate({0, -140 * sd::Time::deltaTime(), 0}); }
