/*
 * Tracks whether a press is held and turns it, together with the interactable state, into a tint.
 */
#include "engine/ui/Selectable.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(Selectable, Behaviour)

void Selectable::Register(TypeBuilder<Selectable>& t) {
  t.field("interactable", &Selectable::interactable)
      .field("targetGraphic", &Selectable::targetGraphic)
      .field("colors", &Selectable::colors);
}

Color Selectable::stateTint() const {
  // Tested first, so the disabled colour wins over a held press.
  if (!IsInteractable()) return colors.disabledColor;
  return pressed_ ? colors.pressedColor : colors.normalColor;
}

// A press that lands while not interactable is not remembered.
void Selectable::OnPointerDown(const PointerEventData&) { pressed_ = IsInteractable(); }
void Selectable::OnPointerUp(const PointerEventData&) { pressed_ = false; }

}  // namespace sd
