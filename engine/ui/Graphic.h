#pragma once
// Base of the widgets that draw something in their rectangle (images and texts). A graphic
// with raycastTarget set catches the pointer over its rectangle: it is what the event system
// hits, and it hides whatever lies under it.
#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"

namespace sd {

class Graphic : public Behaviour {
  SD_COMPONENT(Graphic)

 public:
  Color color = Color::white();
  bool raycastTarget = true;

  // The object's layout rectangle (null when the object has none).
  RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
};

}  // namespace sd
