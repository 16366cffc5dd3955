#pragma once
// An advert on screen takes the finger: a press goes to its close control, not to the game, and
// the game sees the finger lifted until the advert has gone. The window and the web page both
// feed their finger through one of these each frame.
namespace sd::ads {
class AdsSystem;
}

namespace sd {

class AdvertPress {
 public:
  // The finger as the game gets it this frame. `x` and `y` are where it is, in pixels from the
  // top left of a `width` × `height` screen. `adverts` may be null (no advert service).
  bool Pass(ads::AdsSystem* adverts, bool down, double x, double y, double width, double height);

 private:
  bool wasDown_ = false;  // in the last frame, so that a press is told from a finger held on
};

}  // namespace sd
