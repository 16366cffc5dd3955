#pragma once
// The layout rectangle of a user-interface object. It sits beside the object's Transform and
// places the object inside its parent's rectangle:
//
//   anchorMin, anchorMax  corners of the anchor box, as fractions of the parent rectangle
//   sizeDelta             the rectangle's size minus the anchor box's size
//   pivot                 the point of the rectangle, as fractions of its size, that
//   anchoredPosition      is offset by this from the pivot point of the anchor box
//
// Units are canvas units (see CanvasScaler). The chain of parents with a RectTransform ends at
// a Canvas, whose rectangle is the whole screen; an object outside any canvas is laid out in a
// screen-sized rectangle of pixels. The Transform's rotation and scale play no part in layout.
//
// On a screen wider than tall an object may take another place: landscapeShift is added to
// anchoredPosition and landscapeGrow to sizeDelta (a results screen's buttons beside its title
// rather than below it, say). Both are nothing unless set.
#include "engine/core/Engine.h"
#include "engine/core/Rect.h"

namespace sd {

class Canvas;

class RectTransform : public Component {
  SD_COMPONENT(RectTransform)

 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};
  Vector2 landscapeShift{0, 0};
  Vector2 landscapeGrow{0, 0};

  // The rectangle relative to the pivot, in canvas units (x, y = -pivot × size).
  Rect rect() const;
  // The rectangle in canvas units, from the canvas's bottom-left corner.
  Rect canvasRect() const;
  // The rectangle in screen pixels, from the screen's bottom-left corner.
  Rect worldRect() const;
  bool ContainsScreenPoint(const Vector2& screen) const { return worldRect().Contains(screen); }

  // Screen pixels per canvas unit for this object (1 outside a canvas).
  float scaleFactor() const;
  // The canvas this object is laid out in, or null.
  Canvas* canvas() const;
  // The parent's RectTransform, or null at the top of the chain.
  RectTransform* parentRect() const;

  // Sets the size, keeping the anchors (sizeDelta is adjusted for stretched anchors).
  void SetSize(const Vector2& size);
  // Stretches over the whole parent: anchors 0..1, no size difference, centred.
  void Stretch();
};

}  // namespace sd
