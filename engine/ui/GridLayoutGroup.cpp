/*
 * Writes anchors, pivot, size and position into the RectTransform of each active child and, with
 * fitHeight, sets the object's own height. SetLayout works everything out afresh from the fields
 * on each call, so such values set by hand on a child are overwritten.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>

#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(GridLayoutGroup, Behaviour)

void GridLayoutGroup::Register(TypeBuilder<GridLayoutGroup>& t) {
  t.field("cellSize", &GridLayoutGroup::cellSize)
      .field("spacing", &GridLayoutGroup::spacing)
      .field("columns", &GridLayoutGroup::columns)
      .field("padding", &GridLayoutGroup::padding)
      .field("fitHeight", &GridLayoutGroup::fitHeight)
      .field("landscapeColumns", &GridLayoutGroup::landscapeColumns)
      .field("landscapeCellSize", &GridLayoutGroup::landscapeCellSize)
      .field("landscapePadding", &GridLayoutGroup::landscapePadding)
      .op("SetLayout", &GridLayoutGroup::SetLayout);
}

void GridLayoutGroup::SetLayout() {
  const bool landscape = landscapeColumns > 0 && Screen::safeWidth() > Screen::safeHeight();
  // At least 1, since it divides below.
  const int perRow = std::max(1, landscape ? landscapeColumns : columns);
  const Vector2 cell = landscape ? landscapeCellSize : cellSize;
  const Vector2 pad = landscape ? landscapePadding : padding;
  int n = 0;
  for (Transform* child : transform().children()) {
    // Skipped children do not advance n, so they leave no hole in the grid.
    if (!child->gameObject().activeSelf()) continue;
    auto* rt = child->gameObject().GetComponent<RectTransform>();
    if (!rt) continue;
    const int row = n / perRow, col = n % perRow;
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0.5f, 0.5f};
    rt->sizeDelta = cell;
    // The pivot is the centre, hence the half cell, and y is negative because it grows upwards
    // from the top anchor. With 3 columns, cells of 100, spacing 10 and padding 20, n = 4 gives
    // row 1, column 1, at (180, -180).
    rt->anchoredPosition = {pad.x + static_cast<float>(col) * (cell.x + spacing.x) + cell.x / 2,
                            -(pad.y + static_cast<float>(row) * (cell.y + spacing.y) + cell.y / 2)};
    ++n;
  }
  if (!fitHeight) return;
  if (auto* own = GetComponent<RectTransform>()) {
    // Rounds up: 7 children at 3 a row need 3 rows, 40 + 300 + 20 = 360 high with the numbers
    // above. Without children only the padding remains.
    const int rows = (n + perRow - 1) / perRow;
    const float height =
        2 * pad.y + static_cast<float>(rows) * cell.y + static_cast<float>(std::max(0, rows - 1)) * spacing.y;
    own->SetSize({own->rect().width, height});
  }
}

}  // namespace sd
