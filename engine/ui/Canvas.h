#pragma once
// The root of a user-interface tree, drawn over the 3D view and covering the whole screen.
// Canvases draw in increasing sort order; within one, later objects in hierarchy order (depth
// first, children after their parent, later siblings after earlier ones) draw on top. Input
// hit testing follows the same order (see EventSystem).
#include "engine/core/Engine.h"

namespace sd {

class Canvas : public Behaviour {
  SD_COMPONENT(Canvas)

 public:
  int sortOrder = 0;

  // Pixels per canvas unit, from a CanvasScaler on the same object (1 without one).
  float scaleFactor() const;
  // The canvas's size in canvas units: the screen divided by the scale factor.
  Vector2 size() const;
  // True when no ancestor is a canvas.
  bool isRootCanvas() const;

  void Awake() override;
};

}  // namespace sd
