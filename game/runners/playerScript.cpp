#include "game/runners/playerScript.h"

#include "game/menus/PosSkin.h"

SD_REGISTER_COMPONENT_BASE(playerScript, sd::Behaviour)

void playerScript::Register(sd::TypeBuilder<playerScript>& t) {
  t.field("dontMove", &playerScript::dontMove)
      .field("smokeEffect", &playerScript::smokeEffect)
      .field("orgOffset", &playerScript::orgOffset)
      .field("changeOffset", &playerScript::changeOffset);
}

sd::Vector3 playerScript::GetPosCrow() const {
  if (posSkinControl && posSkinControl->posCrow) return posSkinControl->posCrow->position();
  return transform().position();
}
