#include "engine/render/gl/GlBackend.h"

#include <chrono>
#include <ctime>

#include "engine/ui/InterfaceLayer.h"

namespace sd::gl {

namespace {
// CPU time of the calling thread, milliseconds: what drawing costs this thread, without the time it
// spends waiting for the GPU (or for a software rasterizer's own threads).
double ThreadMilliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}
}  // namespace

void GlBackend::Draw(const Frame& frame) {
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  const double cpu0 = ThreadMilliseconds();
  gl_.Draw(frame, fbo_);
  submitCpuMs_ = ThreadMilliseconds() - cpu0;
  submitMs_ = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

GlBackend* InstallRenderer(int samples, GroundProbe ground, std::string& error) {
  GlBackend* gl = StartRenderer(samples, std::move(ground), error);
  return gl && gl->Finish(error) ? gl : nullptr;
}

GlBackend* StartRenderer(int samples, GroundProbe ground, std::string& error) {
  auto backend = std::make_unique<GlBackend>(samples);
  if (!backend->Start(error)) return nullptr;
  GlBackend* gl = backend.get();
  RenderSystem& r = World::Get().Install<RenderSystem>({order::kRender}, std::move(backend));
  r.SetGroundProbe(std::move(ground));
  r.AddLayer(std::make_unique<InterfaceLayer>());
  return gl;
}

}  // namespace sd::gl
