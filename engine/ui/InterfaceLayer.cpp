/*
 * Fills the frame's interface list first and its overlay list afterwards, handing one shared
 * builder to each installed overlay system.
 */
#include "engine/ui/InterfaceLayer.h"

#include "engine/core/World.h"
#include "engine/ui/UiOverlay.h"

namespace sd {

void InterfaceLayer::Build(Frame& frame) {
  builder_.Build(frame.interface);
  World::Get().ForEachSystemOf<const UiOverlay>([&](const UiOverlay& o) {
    o.DrawOverlay(builder_, frame.overlays, frame.size.width, frame.size.height);
  });
}

}  // namespace sd
