/*
 * Registers the fields every graphic shares, on a base registered as abstract.
 */
#include "engine/ui/Graphic.h"

namespace sd {

SD_REGISTER_ABSTRACT_BASE(Graphic, Behaviour)

void Graphic::Register(TypeBuilder<Graphic>& t) {
  t.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace sd
