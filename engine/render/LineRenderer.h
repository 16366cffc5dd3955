#pragma once
// A strip of line segments through a list of points (a laser beam), with a width and colour
// that run from the first point to the last.
#include <vector>

#include "engine/render/Renderer.h"

namespace sd {

class LineRenderer : public Renderer {
  SD_COMPONENT(LineRenderer)

 public:
  int positionCount() const { return static_cast<int>(positions_.size()); }
  // Grows with points at the origin or drops points from the end.
  void setPositionCount(int n);
  // Out-of-range indices are logged and ignored.
  void SetPosition(int index, const Vector3& p);
  Vector3 GetPosition(int index) const;
  std::vector<Vector3> positions() const { return positions_; }
  void setPositions(const std::vector<Vector3>& p) { positions_ = p; }

  // Both ends at once.
  void setWidth(float w) { startWidth = endWidth = w; }
  void setColor(const Color& c) { startColor = endColor = c; }

  float startWidth = 0.1f, endWidth = 0.1f;
  Color startColor = Color::white(), endColor = Color::white();
  // Points are world positions when true, else in the object's local space.
  bool useWorldSpace = true;

 protected:
  void JoinRender(RenderSystem& r) override;
  void LeaveRender(RenderSystem& r) override;

 private:
  std::vector<Vector3> positions_{{0, 0, 0}, {0, 0, 1}};
};

}  // namespace sd
