/*
 * Runs a button's click event, for pointer clicks and script calls alike, while it is
 * interactable.
 */
#include "engine/ui/Button.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(Button, Selectable)

void Button::Register(TypeBuilder<Button>& t) { t.field("onClick", &Button::onClick); }

bool Button::Press() {
  if (!IsInteractable()) return false;
  onClick.Invoke();
  return true;
}

}  // namespace sd
