#pragma once
// Everything one picture shows, built once a frame by the render system and drawn by its backend:
// the world from each camera, the user interface over it, and the overlays over everything (an
// advert on screen).
//
// The render system builds the world's views itself; the layers it was given (the interface and
// its overlays, from the interface module) add the rest, in the order they were added.
#include "engine/render/InterfaceList.h"
#include "engine/render/RenderList.h"

namespace sd {

// The picture's size in pixels.
struct FrameSize {
  int width = 0, height = 0;
};

struct Frame {
  FrameSize size;
  RenderList scene;
  UiDrawList interface;
  // Drawn over the interface, in the order the overlays were asked.
  UiDrawList overlays;
};

// A part of the frame that another module builds (the interface, the overlays).
class FrameLayer {
 public:
  virtual ~FrameLayer() = default;
  // Adds this layer's part to `frame`, whose scene and size are set already.
  virtual void Build(Frame& frame) = 0;
};

}  // namespace sd
