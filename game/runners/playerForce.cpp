#include "game/runners/playerForce.h"

SD_REGISTER_COMPONENT_BASE(playerForce, sd::Behaviour)

void playerForce::Register(sd::TypeBuilder<playerForce>&) {}
