/*
 * Lays out active children in rows, left to right and top to bottom, on each SetLayout call, then
 * optionally fits its own height to them.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(GridLayoutGroup, Behaviour)

void GridLayoutGroup::Register(TypeBuilder<GridLayoutGroup>& t) {
  t.field("cellSize", &GridLayoutGroup::cellSize)
      .field("spacing", &GridLayoutGroup::spacing)
      .field("columns", &GridLayoutGroup::columns)
      .field("padding", &GridLayoutGroup::padding)
      .field("fitHeight", &GridLayoutGroup::fitHeight)
      .op("SetLayout", &GridLayoutGroup::SetLayout);
}

void GridLayoutGroup::SetLayout() {
  const int perRow = std::max(1, columns);
  int n = 0;
  for (Transform* child : transform().children()) {
    // Skipped children do not advance n, so they leave no hole in the grid.
    if (!child->gameObject().activeSelf()) continue;
    auto* rt = child->gameObject().GetComponent<RectTransform>();
    if (!rt) continue;
    const int row = n / perRow, col = n % perRow;
    // Anchored to the parent's top left with a centred pivot, hence the half cell and negative y
    // below. Padding 5, cell 100 and spacing 10 put column 1 at 5 + 110 + 50 = 165.
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0.5f, 0.5f};
    rt->sizeDelta = cellSize;
    rt->anchoredPosition = {
        padding.x + static_cast<float>(col) * (cellSize.x + spacing.x) + cellSize.x / 2,
        -(padding.y + static_cast<float>(row) * (cellSize.y + spacing.y) + cellSize.y / 2)};
    ++n;
  }
  if (!fitHeight) return;
  if (auto* own = GetComponent<RectTransform>()) {
    // Rounds up: 7 children in 3 columns make 3 rows.
    const int rows = (n + perRow - 1) / perRow;
    const float height = 2 * padding.y + static_cast<float>(rows) * cellSize.y +
                         static_cast<float>(std::max(0, rows - 1)) * spacing.y;
    own->SetSize({own->rect().width, height});
  }
}

}  // namespace sd
