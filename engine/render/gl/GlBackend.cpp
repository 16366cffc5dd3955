#include "engine/render/gl/GlBackend.h"

#include <chrono>

#include "engine/runtime/GroundProbe.h"

namespace sd::gl {

void GlBackend::Draw(const RenderList& list) {
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  uiBuilder_.Build(ui_);
  const auto t1 = Clock::now();
  gl_.Draw(list, ui_, fbo_, width_, height_);
  const auto t2 = Clock::now();
  uiMs_ = std::chrono::duration<double, std::milli>(t1 - t0).count();
  submitMs_ = std::chrono::duration<double, std::milli>(t2 - t1).count();
}

GlBackend* InstallRenderer(int samples, std::string& error) {
  auto backend = std::make_unique<GlBackend>(samples);
  if (!backend->Init(error)) return nullptr;
  GlBackend* gl = backend.get();
  RenderSystem& r = World::Get().Install<RenderSystem>({{Phase::Render, 0}}, std::move(backend));
  r.SetGroundProbe(PhysicsGroundProbe());
  return gl;
}

}  // namespace sd::gl
