#pragma once
// Draws a frame (the scene's views, the interface, the overlays) with OpenGL ES 3.0: instanced
// batches (one draw call per mesh, texture and surface kind; one for all stick figures, one for all
// shadows, one for all particles, one for all beams), the sky, fog, multisampling, and the interface
// in as few draws as its textures and clipping allow. Needs a current ES 3.0 context on the calling
// thread for its whole life.
//
// Meshes and textures go to the GPU the first time they are drawn and are taken as they were then:
// a mesh or texture changed later should be a new object (its old copy is let go once it is gone).
#include <memory>
#include <string>

#include "engine/render/Frame.h"

namespace sd::gl {

struct FrameStats {
  int drawCalls = 0;
  int triangles = 0;
  int instances = 0;
};

class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Samples per pixel of the picture (1 turns multisampling off); read by Init. kAutoSamples
  // takes 4 on graphics hardware and 1 on a software rasterizer (Mesa's llvmpipe and softpipe,
  // SwiftShader), where multisampling costs about three times the frame.
  static constexpr int kAutoSamples = 0;
  int samples = kAutoSamples;

  // False with `error` when the context cannot run the shaders. Init is Start then Finish; a
  // program that must not wait for the shader compiler calls Start, and Finish a frame later.
  bool Init(std::string& error);
  bool Start(std::string& error);
  bool Finish(std::string& error);
  // Finish in steps: where the driver can say, checks the programs it has compiled, up to the
  // first it has not, so nothing waits; else the next program. Sets `done` after the last. False
  // with `error` for a program that failed. Called once a frame, the waits for the compiler are
  // spread out. With `wait`, checks the next program even while the driver says it is compiling,
  // waiting for it (a browser may say so for several frames after it is done).
  bool CheckNext(std::string& error, bool& done, bool wait = false);
  // Draws `frame` into framebuffer `target` (0: the window's), which is the frame's size.
  void Draw(const Frame& frame, unsigned target);
  const FrameStats& stats() const;
  // The renderer's GL strings, for the log.
  std::string Describe() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sd::gl
