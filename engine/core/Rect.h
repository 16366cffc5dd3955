/*
 * Stores a rectangle as corner and size, and derives the opposite corner and centre on demand.
 */
#pragma once
// An axis-aligned rectangle: x, y is the bottom-left corner.
#include "engine/core/Math.h"

namespace sd {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges included.
  bool Contains(const Vector2& p) const {
    // With x 2 and width 3, both 2 and 5 count as inside, so rectangles that touch share their
    // common edge.
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace sd
