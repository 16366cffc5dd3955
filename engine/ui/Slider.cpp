/*
 * Holds a value within a range, mirrors it in the anchors of a fill and a handle, and derives it
 * from pointer positions. Value setters, range setters and pointer input all end in Set, which
 * ignores an unchanged result and otherwise stores it, updates the visuals and, if asked,
 * notifies. Visuals and pointer input work in normalized terms, so they do not depend on the
 * range.
 */
#include "engine/ui/Slider.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(Slider, Selectable)

void Slider::Register(TypeBuilder<Slider>& t) {
  t.property("minValue", &Slider::minValue, &Slider::setMinValue)
      .property("maxValue", &Slider::maxValue, &Slider::setMaxValue)
      .property("wholeNumbers", &Slider::wholeNumbers, &Slider::setWholeNumbers)
      .property("value", &Slider::value, &Slider::SetValueWithoutNotify)  // loading notifies nobody
      .field("direction", &Slider::direction)
      .field("fillRect", &Slider::fillRect)
      .field("handleRect", &Slider::handleRect)
      .field("onValueChanged", &Slider::onValueChanged);
}

void Slider::setMinValue(float v) {
  if (v == min_) return;
  min_ = v;
  Set(value_, true);
}

void Slider::setMaxValue(float v) {
  if (v == max_) return;
  max_ = v;
  Set(value_, true);
}

void Slider::setWholeNumbers(bool on) {
  if (on == whole_) return;
  whole_ = on;
  Set(value_, true);
}

float Slider::Clean(float v) const {
  // The bounds may come in either order, but std::clamp requires the lower one first.
  const float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  return whole_ ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
  const float clean = Clean(v);
  // Compared after limiting and rounding: with whole numbers, a drag from 2.6 to 2.7 stays at 3
  // and runs nothing.
  if (clean == value_) return;
  // Stored before the callback, so a handler reads the new value, and one that sets the same value
  // again stops at the test above.
  value_ = clean;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
  // Equal bounds would divide by zero. Swapped bounds work: from 10 to 0, the value 2.5 gives -7.5
  // / -10 = 0.75.
  if (max_ == min_) return 0;
  return math::Clamp01((value_ - min_) / (max_ - min_));
}

void Slider::setNormalizedValue(float n) { setValue(min_ + (max_ - min_) * math::Clamp01(n)); }

void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  const bool vertical =
      direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  const bool reversed =
      direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const int axis = vertical ? 1 : 0;
  if (RectTransform* fill = fillRect.get()) {
    // A reversed fill grows from the far end: at n = 0.25 its anchors are 0.75..1 instead of
    // 0..0.25.
    fill->anchorMin[axis] = reversed ? 1 - n : 0;
    fill->anchorMax[axis] = reversed ? 1 : n;
  }
  if (RectTransform* handle = handleRect.get()) {
    // Equal anchors leave the handle's length along the axis to its sizeDelta, so it slides
    // without stretching.
    handle->anchorMin[axis] = handle->anchorMax[axis] = reversed ? 1 - n : n;
  }
}

void Slider::SetFromPointer(const Vector2& screen) {
  RectTransform* track = nullptr;
  // The handle's anchors are fractions of its parent, so measuring the pointer along that same
  // rectangle brings the handle's anchor to the pointer.
  if (RectTransform* h = handleRect.get()) track = h->parentRect();
  if (!track)
    if (RectTransform* f = fillRect.get()) track = f->parentRect();
  if (!track) track = GetComponent<RectTransform>();
  if (!track) return;
  const Rect r = track->worldRect();
  const bool vertical =
      direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  const bool reversed =
      direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const float extent = vertical ? r.height : r.width;
  if (extent <= 0) return;
  float n = vertical ? (screen.y - r.y) / extent : (screen.x - r.x) / extent;
  n = math::Clamp01(n);
  // Mirrors the flip in UpdateVisuals: from right to left, a press a quarter of the way from the
  // left edge gives 0.75.
  setNormalizedValue(reversed ? 1 - n : n);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  // The base class records the press for the tint; the value then jumps to the pressed point
  // without waiting for a drag.
  Selectable::OnPointerDown(e);
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

}  // namespace sd
