#pragma once
// What the event system tells widgets about the pointer. A component takes part by also
// deriving from one of these interfaces (next to its Behaviour base):
//
//   class Pager : public sd::Behaviour, public sd::DragHandler { ... void OnEndDrag(...) override; };
//
// Every enabled component of the receiving object that implements the interface is called, in
// component order.
#include "engine/core/Engine.h"

namespace sd {

struct PointerEventData {
  Vector2 position{0, 0};        // now, screen pixels
  Vector2 pressPosition{0, 0};   // where the press started
  Vector2 delta{0, 0};           // since the previous frame
  Ref<GameObject> pointerPress;  // the object that took the press (may be empty)
  Ref<GameObject> pointerDrag;   // the object that takes drags (may be empty)
  bool dragging = false;
  bool eligibleForClick = false;
};

// Press, release and click (press and release on the same object, with no drag in between
// that went to another object).
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
};

// A drag starts once the pointer has moved the drag threshold from the press (or at the press
// when useDragThreshold() is false), then goes on until the release.
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
  virtual bool useDragThreshold() const { return true; }
};

}  // namespace sd
