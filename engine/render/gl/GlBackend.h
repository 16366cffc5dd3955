#pragma once
// The OpenGL ES backend of the render system: draws the frame the render system built (the
// world's views, the interface over them, the overlays over everything) into a target
// framebuffer, and nothing else. Needs a current ES 3.0 context for its whole life.
//
//   std::string error;
//   auto* gl = sd::gl::InstallRenderer(4, sd::PhysicsGroundProbe(), error);  // after the standard
//                                                                             // systems, before scenes
//   ...
//   gl->SetTarget(0, width, height);
//   World::Get().Step(dt);
//   World::Get().Render();
#include <string>

#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlRenderer.h"

namespace sd::gl {

class GlBackend : public RenderBackend {
 public:
  // Samples per pixel: 1 turns multisampling off, GlRenderer::kAutoSamples suits the device.
  explicit GlBackend(int samples = GlRenderer::kAutoSamples) { gl_.samples = samples; }
  bool Init(std::string& error) { return gl_.Init(error); }
  // Init in two steps (GlRenderer::Start, Finish): nothing is drawn before Finish.
  bool Start(std::string& error) { return gl_.Start(error); }
  bool CheckNext(std::string& error, bool& done, bool wait = false) {
    return gl_.CheckNext(error, done, wait);
  }
  bool Finish(std::string& error) { return gl_.Finish(error); }

  // Framebuffer `fbo` (0: the window's) of the given size in pixels: the next frames are built at
  // that size and drawn there.
  void SetTarget(unsigned fbo, int width, int height) {
    fbo_ = fbo;
    size_ = {width, height};
  }
  FrameSize targetSize() const override { return size_; }
  void Draw(const Frame& frame) override;

  const FrameStats& stats() const { return gl_.stats(); }
  // The last frame: time handing it to GL, and the CPU time this thread spent doing so (without
  // waiting for drawing to finish).
  double submitMilliseconds() const { return submitMs_; }
  double submitCpuMilliseconds() const { return submitCpuMs_; }
  std::string Describe() const { return gl_.Describe(); }

 private:
  GlRenderer gl_;
  unsigned fbo_ = 0;
  FrameSize size_;
  double submitMs_ = 0, submitCpuMs_ = 0;
};

// Installs the render system with a GL backend in the Render phase, with the interface and its
// overlays as the frame's layer and shadows finding the ground with `ground` (the program's physics
// ray casts, PhysicsGroundProbe; empty: no shadows); returns the backend, or null with `error` when
// the context cannot draw.
GlBackend* InstallRenderer(int samples, GroundProbe ground, std::string& error);
// The same, with the shaders' compilation still to be checked: call Finish on the backend (a frame
// later, so the wait for the compiler is over) before the first frame is drawn.
GlBackend* StartRenderer(int samples, GroundProbe ground, std::string& error);

}  // namespace sd::gl
