/*
 * Keeps the line's points and enters the line in the render system. Edits to single points are
 * checked against the current count, so a caller sets the count before filling points in; the
 * registered positions property replaces the whole list at once.
 */
#include "engine/render/LineRenderer.h"

#include "engine/render/RenderSystem.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(LineRenderer, Renderer)

void LineRenderer::Register(TypeBuilder<LineRenderer>& t) {
  t.property("positions", &LineRenderer::positions, &LineRenderer::setPositions)
      .field("startWidth", &LineRenderer::startWidth)
      .field("endWidth", &LineRenderer::endWidth)
      .field("startColor", &LineRenderer::startColor)
      .field("endColor", &LineRenderer::endColor)
      .field("useWorldSpace", &LineRenderer::useWorldSpace);
}

void LineRenderer::setPositionCount(int n) {
  // A negative count is taken as 0. Dropped points are forgotten: going from 3 to 1 and back to 3
  // leaves the last two at the origin.
  positions_.resize(static_cast<size_t>(std::max(0, n)), Vector3(0, 0, 0));
}

void LineRenderer::SetPosition(int index, const Vector3& p) {
  if (index < 0 || index >= positionCount()) {
    Log::Error("LineRenderer on '{}': SetPosition({}) is outside the {} positions", gameObject().path(),
               index, positionCount());
    return;
  }
  positions_[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return {0, 0, 0};
  return positions_[static_cast<size_t>(index)];
}

void LineRenderer::JoinRender(RenderSystem& r) { r.Add(*this); }
void LineRenderer::LeaveRender(RenderSystem& r) { r.Remove(*this); }

}  // namespace sd
