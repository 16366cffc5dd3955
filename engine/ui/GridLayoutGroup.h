#pragma once
// Places the active children of its object in a grid of equal cells, row by row from the top
// left, `columns` to a row. Each child is anchored at the top left corner and given the cell's
// size. With fitHeight the object's own height grows to hold every row (a scroll view's
// content). The layout is applied when the object becomes active and after every frame's
// updates, so children added at run time find their cell in the frame they appear.
//
// With landscapeColumns set, a screen wider than tall gets another grid: that many columns of
// landscapeCellSize cells inside landscapePadding (the rows a page of levels shows when the
// phone is turned on its side, say).
#include "engine/core/Engine.h"

namespace sd {

class GridLayoutGroup : public Behaviour {
  SD_COMPONENT(GridLayoutGroup)

 public:
  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  int columns = 1;
  // Left and top margins.
  Vector2 padding{0, 0};
  bool fitHeight = false;
  int landscapeColumns = 0;
  Vector2 landscapeCellSize{100, 100};
  Vector2 landscapePadding{0, 0};

  // Lays the children out now.
  void SetLayout();

  void OnEnable() override { SetLayout(); }
  void LateUpdate() override { SetLayout(); }
};

}  // namespace sd
