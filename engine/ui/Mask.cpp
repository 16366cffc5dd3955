/*
 * Registers the mask component and exposes its one flag by name.
 */
#include "engine/ui/Mask.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(Mask, Behaviour)

void Mask::Register(TypeBuilder<Mask>& t) { t.field("showMaskGraphic", &Mask::showMaskGraphic); }

}  // namespace sd
