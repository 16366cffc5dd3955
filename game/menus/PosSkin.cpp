/*
 * Registers the three anchors for scene binding; the component has no behaviour of its own.
 */
#include "game/menus/PosSkin.h"

SD_REGISTER_COMPONENT_BASE(PosSkin, sd::Behaviour)

void PosSkin::Register(sd::TypeBuilder<PosSkin>& t) {
  t.field("posSkin", &PosSkin::posSkin)
      .field("posSkinBonus", &PosSkin::posSkinBonus)
      .field("posCrow", &PosSkin::posCrow);
}
