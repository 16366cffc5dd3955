/*
 * Works out layout rectangles on demand by walking up the chain of parents. Nothing is cached, so
 * a changed anchor or screen size shows in the next call, and each call costs a walk to the top.
 * canvasRect() does the real work; rect() moves its result to the pivot and worldRect() scales it
 * to pixels.
 */
#include "engine/ui/RectTransform.h"

#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(RectTransform, Component)

void RectTransform::Register(TypeBuilder<RectTransform>& t) {
  t.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("sizeDelta", &RectTransform::sizeDelta)
      .field("landscapeShift", &RectTransform::landscapeShift)
      .field("landscapeGrow", &RectTransform::landscapeGrow);
}

RectTransform* RectTransform::parentRect() const {
  GameObject* p = gameObject().parentObject();
  return p ? p->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const {
  for (const RectTransform* r = this; r; r = r->parentRect())
    if (Canvas* c = r->GetComponent<Canvas>()) return c;
  return nullptr;
}

// Asks only the topmost rectangle's object for its canvas, so a canvas nested further down has no
// say here, while canvas() stops at the nearest one.
float RectTransform::scaleFactor() const {
  const RectTransform* top = this;
  while (RectTransform* p = top->parentRect()) top = p;
  Canvas* c = top->GetComponent<Canvas>();
  return c ? c->scaleFactor() : 1.0f;
}

Rect RectTransform::rect() const {
  const Rect r = canvasRect();
  return {-pivot.x * r.width, -pivot.y * r.height, r.width, r.height};
}

Rect RectTransform::canvasRect() const {
  Rect parent;
  if (RectTransform* p = parentRect()) {
    parent = p->canvasRect();
  } else if (Canvas* c = GetComponent<Canvas>()) {
    // A root canvas covers the screen inside its safe insets, whatever its own values say.
    const Vector2 s = c->size();
    // The insets are divided by the factor to match canvas units: 60 pixels at factor 2 become 30
    // units.
    const float f = c->scaleFactor();
    return {static_cast<float>(Screen::insetLeft()) / f, static_cast<float>(Screen::insetBottom()) / f, s.x,
            s.y};
  } else {
    parent = {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  }
  // The anchor box's edges. Across a parent 400 wide at x 0, with anchors 0 and 1, pivot 0.5,
  // size.x -20 and no offset, the box spans 0..400, w is 380, px is 200, and the rectangle starts
  // at 200 - 190 = 10.
  const float ax0 = parent.x + parent.width * anchorMin.x, ax1 = parent.x + parent.width * anchorMax.x;
  const float ay0 = parent.y + parent.height * anchorMin.y, ay1 = parent.y + parent.height * anchorMax.y;
  // The safe area decides, not the full screen, and a square one counts as upright.
  const bool landscape = Screen::safeWidth() > Screen::safeHeight();
  const Vector2 size = landscape ? sizeDelta + landscapeGrow : sizeDelta;
  const Vector2 at = landscape ? anchoredPosition + landscapeShift : anchoredPosition;
  const float w = ax1 - ax0 + size.x, h = ay1 - ay0 + size.y;
  const float px = ax0 + (ax1 - ax0) * pivot.x + at.x;
  const float py = ay0 + (ay1 - ay0) * pivot.y + at.y;
  return {px - pivot.x * w, py - pivot.y * h, w, h};
}

Rect RectTransform::worldRect() const {
  const Rect r = canvasRect();
  const float s = scaleFactor();
  return {r.x * s, r.y * s, r.width * s, r.height * s};
}

void RectTransform::SetSize(const Vector2& size) {
  Rect parent;
  if (RectTransform* p = parentRect())
    parent = p->canvasRect();
  else
    parent = {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  // Inverts the size formula of canvasRect(): 380 wide in a 400 wide parent with anchors 0 and 1
  // gives -20, while collapsed anchors give the size itself.
  sizeDelta = size - (anchorMax - anchorMin) * parent.size();
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
}

}  // namespace sd
