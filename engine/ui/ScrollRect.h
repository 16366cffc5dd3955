#pragma once
// A scroll view: dragging moves the content rectangle inside the viewport, along the enabled
// axes. After the release the content keeps its velocity and slows down (inertia), losing the
// fraction 1 − decelerationRate of its speed each second. With Clamped movement the content
// cannot be dragged or glide past its edges (content smaller than the viewport stays put along
// that axis); Unrestricted lets it go anywhere.
//
// Drags are delivered to every DragHandler on the scroll view's object, this one included, so a
// pager component beside it sees the same begin-drag, drag and end-drag events.
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace sd {

enum class MovementType { Unrestricted, Clamped };
inline std::vector<EnumEntry> sd_enum_entries(MovementType*) {
  return {{"Unrestricted", 0}, {"Clamped", 1}, {"Elastic", 1}};
}

class ScrollRect : public Behaviour, public DragHandler {
  SD_COMPONENT(ScrollRect)

 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // the object's own rectangle when unset
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Clamped;
  bool inertia = true;
  float decelerationRate = 0.135f;

  // Content speed in canvas units per second.
  Vector2 velocity() const { return velocity_; }
  void setVelocity(const Vector2& v) { velocity_ = v; }
  bool dragging() const { return dragging_; }
  void StopMovement() { velocity_ = {0, 0}; }

  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;
  void LateUpdate() override;

 private:
  RectTransform* View() const;
  // Moves the content to `pos` (anchored position), limited to the allowed axes and range.
  void MoveContent(Vector2 pos);
  Vector2 ClampOffset(const Vector2& pos) const;

  bool dragging_ = false;
  Vector2 pointerStart_{0, 0};  // canvas units
  Vector2 contentStart_{0, 0};
  Vector2 prevPosition_{0, 0};
  Vector2 velocity_{0, 0};
};

}  // namespace sd
