/*
 * Moves a content rectangle through its anchoredPosition, by dragging or by leftover velocity.
 * OnBeginDrag records where pointer and content started, OnDrag places the content relative to
 * those, and LateUpdate measures the speed during a drag and spends it after the release. Both
 * kinds of movement pass through MoveContent, which applies the axis switches and the clamp.
 */
#include "engine/ui/ScrollRect.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(ScrollRect, Behaviour)

void ScrollRect::Register(TypeBuilder<ScrollRect>& t) {
  t.field("content", &ScrollRect::content)
      .field("viewport", &ScrollRect::viewport)
      .field("horizontal", &ScrollRect::horizontal)
      .field("vertical", &ScrollRect::vertical)
      .field("movementType", &ScrollRect::movementType)
      .field("inertia", &ScrollRect::inertia)
      .field("decelerationRate", &ScrollRect::decelerationRate)
      .property("velocity", &ScrollRect::velocity, &ScrollRect::setVelocity)
      .op("StopMovement", &ScrollRect::StopMovement);
}

RectTransform* ScrollRect::View() const {
  if (RectTransform* v = viewport.get()) return v;
  return GetComponent<RectTransform>();
}

Vector2 ScrollRect::ClampOffset(const Vector2& pos) const {
  RectTransform* c = content.get();
  RectTransform* v = View();
  if (!c || !v || movementType == MovementType::Unrestricted) return {0, 0};
  // The candidate position is put into the content just long enough for canvasRect to measure it;
  // without the restore, this const query would move the content.
  const Vector2 saved = c->anchoredPosition;
  c->anchoredPosition = pos;
  const Rect cr = c->canvasRect(), vr = v->canvasRect();
  c->anchoredPosition = saved;
  Vector2 offset{0, 0};
  for (int axis = 0; axis < 2; ++axis) {
    const float cmin = cr.min()[axis], cmax = cr.max()[axis], vmin = vr.min()[axis], vmax = vr.max()[axis];
    if (cmax - cmin <= vmax - vmin) continue;  // smaller than the view: only dragged, never clamped
    // The offset closes the gap at an edge: in a view of 0..100, content at 10..210 gets -10 and
    // content at -120..80 gets +20.
    if (cmin > vmin)
      offset[axis] = vmin - cmin;
    else if (cmax < vmax)
      offset[axis] = vmax - cmax;
  }
  return offset;
}

void ScrollRect::MoveContent(Vector2 pos) {
  RectTransform* c = content.get();
  if (!c) return;
  if (!horizontal) pos.x = c->anchoredPosition.x;
  if (!vertical) pos.y = c->anchoredPosition.y;
  pos += ClampOffset(pos);
  c->anchoredPosition = pos;
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
  RectTransform* c = content.get();
  if (!c || !isActiveAndEnabled()) return;
  dragging_ = true;
  velocity_ = {0, 0};
  // Pixels become canvas units, the unit of anchoredPosition: at scale factor 2, a pointer move of
  // 50 pixels shifts the content by 25.
  pointerStart_ = e.position / c->scaleFactor();
  contentStart_ = c->anchoredPosition;
  prevPosition_ = c->anchoredPosition;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  RectTransform* c = content.get();
  if (!dragging_ || !c) return;
  // Measured from the start of the drag rather than added up per event, so after overshooting a
  // clamped edge the pointer must come back the same distance before the content follows.
  MoveContent(contentStart_ + (e.position / c->scaleFactor() - pointerStart_));
}

void ScrollRect::OnEndDrag(const PointerEventData&) { dragging_ = false; }

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (!c) return;
  const float dt = Time::unscaledDeltaTime();
  // A frame without elapsed time has no speed, and dividing by dt below would fail.
  if (dt <= 0) return;
  if (dragging_) {
    // Smoothed speed of the content while the finger moves it.
    const Vector2 now = (c->anchoredPosition - prevPosition_) / dt;
    // The weight grows with the frame time: 0.02 s takes a fifth of the difference, and 0.1 s or
    // more takes the new speed outright.
    velocity_ = velocity_ + (now - velocity_) * std::min(1.0f, dt * 10);
  } else if (velocity_ != Vector2(0, 0)) {
    if (!inertia) {
      velocity_ = {0, 0};
    } else {
      // Raising to the power dt makes the decay independent of the frame rate: at 0.135, 13.5% of
      // the speed is left after one second.
      velocity_ *= std::pow(decelerationRate, dt);
      // Decay by a factor only approaches zero, so a speed below one unit per second is ended
      // here.
      if (glm::length(velocity_) < 1) velocity_ = {0, 0};
      const Vector2 before = c->anchoredPosition;
      MoveContent(c->anchoredPosition + velocity_ * dt);
      // Stopped by an edge: the speed along that axis is gone.
      for (int axis = 0; axis < 2; ++axis)
        if (c->anchoredPosition[axis] == before[axis]) velocity_[axis] = 0;
    }
  }
  prevPosition_ = c->anchoredPosition;
}

}  // namespace sd
