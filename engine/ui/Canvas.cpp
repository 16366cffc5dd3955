/*
 * Enters each waking canvas's object with the event system and works out the canvas size from the
 * screen's safe area and the scaler.
 */
#include "engine/ui/Canvas.h"

#include "engine/render/Screen.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(Canvas, Behaviour)

void Canvas::Register(TypeBuilder<Canvas>& t) { t.field("sortOrder", &Canvas::sortOrder); }

// A canvas without an event system shows but cannot be pressed: say so once.
void Canvas::Awake() {
  if (EventSystem* events = World::Get().Need<EventSystem>()) events->AddCanvasObject(gameObject());
}

float Canvas::scaleFactor() const {
  const CanvasScaler* s = GetComponent<CanvasScaler>();
  const float f = s && s->enabled() ? s->ScaleFor(Screen::safeWidth(), Screen::safeHeight()) : 1.0f;
  // Zero, negative and NaN scales fail this test and become 1, so size() can divide by the result.
  return f > 0 ? f : 1.0f;
}

Vector2 Canvas::size() const {
  const float s = scaleFactor();
  return {static_cast<float>(Screen::safeWidth()) / s, static_cast<float>(Screen::safeHeight()) / s};
}

bool Canvas::isRootCanvas() const {
  // Only the presence of an ancestor canvas counts here, not whether it is enabled.
  for (GameObject* p = gameObject().parentObject(); p; p = p->parentObject())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

}  // namespace sd
