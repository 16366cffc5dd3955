#pragma once
// The primary pointer (left mouse button or space bar on desktop, first touch on the web, the
// script or bot in the simulator), sampled once at the start of every frame.
//
// A press that starts over an interactable widget belongs to the user interface: the race finger
// (GetMouseButton*) does not see it, nor its release. Presses elsewhere are the race finger.
#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Resource.h"

namespace sd {

struct InputState {
  bool pendingDown = false;
  Vector2 pendingPosition{0, 0};
  bool rawHeld = false, rawPressed = false, rawReleased = false;
  bool held = false, pressed = false, released = false;
  bool ownedByUi = false;
  Vector2 position{0, 0};
  std::function<bool(Vector2)> hitTest;
};

// The current world's pointer: a resource of the world.
class Input {
 public:
  // Platform side: the pointer's current state, in screen pixels (origin bottom left).
  static void SetPointer(bool down, Vector2 position);
  static void SetPointerDown(bool down) { SetPointer(down, s().pendingPosition); }

  // Game side, for button 0 (the only one there is).
  static bool GetMouseButtonDown(int button = 0) { return button == 0 && s().pressed; }
  static bool GetMouseButton(int button = 0) { return button == 0 && s().held; }
  static bool GetMouseButtonUp(int button = 0) { return button == 0 && s().released; }
  static Vector2 mousePosition() { return s().position; }

  // The raw pointer this frame, whoever owns it (the event system reads these).
  static bool rawPressed() { return s().rawPressed; }
  static bool rawHeld() { return s().rawHeld; }
  static bool rawReleased() { return s().rawReleased; }

  // Asked at each press: true when the press lands on an interactable widget.
  static void SetWidgetHitTest(std::function<bool(Vector2)> test) { s().hitTest = std::move(test); }

 private:
  static InputState& s() { return WorldResource<InputState>::Get(); }
  // The world's, at the start of each frame.
  static void Sample(InputState& state);
  friend class World;
};

}  // namespace sd
