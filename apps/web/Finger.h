#pragma once
// The race finger from the browser's pointer events. The first touch on the canvas is the
// finger until it ends or is cancelled; touches that start while it is down are ignored, and a
// touch that starts after it ended becomes the new finger. A mouse button or the space bar is
// the finger on a desktop browser, when no touch is down.
//
// The game samples the pointer once a frame, but a tap can start and end between two frames:
// every change is kept and Sample hands out one change a frame, so a short tap is a press in one
// frame and a release in the next.
#include <deque>
#include <vector>

#include "engine/core/Math.h"

namespace sd::web {

class Finger {
 public:
  struct Touch {
    long id = 0;
    Vector2 position;  // canvas pixels, origin at the top left
  };

  void TouchStart(const std::vector<Touch>& changed);
  void TouchMove(const std::vector<Touch>& changed);
  // Also for cancelled touches.
  void TouchEnd(const std::vector<Touch>& changed);

  void MouseDown(Vector2 position);
  void MouseMove(Vector2 position);
  void MouseUp(Vector2 position);
  void Key(bool down);

  struct State {
    bool down = false;
    Vector2 position;
  };
  // The state for the coming frame.
  State Sample();

 private:
  enum class Source { None, Touch, Mouse, Key };
  void Change(bool down);

  Source source_ = Source::None;
  long touch_ = 0;
  Vector2 position_{0, 0};
  State current_;
  std::deque<State> changes_;
};

}  // namespace sd::web
