#include "game/hazards/refree.h"

#include "game/race/gamemanager.h"

SD_REGISTER_COMPONENT_BASE(refree, sd::Behaviour)

void refree::Register(sd::TypeBuilder<refree>&) {}

// Facing takes no frame time, so the referee turns also while the game is paused.
void refree::Update() {
  const gamemanager* gm = gamemanager::Instance.get();
  if (!gm || !gm->playerPos) return;
  transform().LookAt(gm->playerPos->position(), sd::math::up());
}
