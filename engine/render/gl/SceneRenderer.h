#pragma once
// Draws the world and its user interface: builds this frame's render and interface lists from
// the live objects, then draws them with the GL renderer. Shadows find the ground with physics
// ray casts. Needs a current OpenGL ES 3.0 context.
#include <string>

#include "engine/render/RenderList.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/UiDrawList.h"

namespace sd::gl {

class SceneRenderer {
 public:
  SceneRenderer();

  // Samples per pixel; read by Init.
  int samples = 4;
  bool Init(std::string& error);

  // Draws a frame of the world as it is now into framebuffer `target` of the given size.
  void Render(unsigned target, int width, int height);

  const FrameStats& stats() const { return gl_.stats(); }
  // CPU time of the last Render: building the lists, and handing them to GL.
  double buildMilliseconds() const { return buildMs_; }
  double submitMilliseconds() const { return submitMs_; }
  std::string Describe() const { return gl_.Describe(); }

 private:
  RenderListBuilder world_;
  UiDrawBuilder ui_;
  RenderList list_;
  UiDrawList uiList_;
  GlRenderer gl_;
  double buildMs_ = 0, submitMs_ = 0;
};

}  // namespace sd::gl
