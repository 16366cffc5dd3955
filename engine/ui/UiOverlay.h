#pragma once
// Something drawn over the whole interface, after its widgets and over everything else on screen
// (an advert, say). A system with such a thing to show implements UiOverlay; the interface layer
// of the frame (InterfaceLayer) asks every installed one, in install order, once a frame.
#include "engine/ui/UiDrawList.h"

namespace sd {

class UiOverlay {
 public:
  virtual ~UiOverlay() = default;
  // Adds what is on show now (if anything) to `out` through `builder`, for a picture of the given
  // size in pixels.
  virtual void DrawOverlay(UiDrawBuilder& builder, UiDrawList& out, int width, int height) const = 0;
};

}  // namespace sd
