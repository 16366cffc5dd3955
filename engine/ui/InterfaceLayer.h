#pragma once
// The user interface as a layer of the render system's frame: every canvas into the frame's
// interface list, then what the installed systems show over it (UiOverlay: an advert on screen)
// into its overlay list, in install order, at the frame's size.
//
//   World::Get().Find<RenderSystem>()->AddLayer(std::make_unique<InterfaceLayer>());
#include "engine/render/Frame.h"
#include "engine/ui/UiDrawList.h"

namespace sd {

class InterfaceLayer : public FrameLayer {
 public:
  void Build(Frame& frame) override;

 private:
  UiDrawBuilder builder_;
};

}  // namespace sd
