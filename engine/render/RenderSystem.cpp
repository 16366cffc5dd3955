/*
 * Builds one frame from the components that have joined and passes it to the backend when there is
 * one. Render calls BuildFrame, which poses the figures, lists the scene camera by camera, then
 * lets the layers add their parts to the same frame. The frame, the camera list and the mesh
 * bounds are members reused from one frame to the next, so a frame reference shows new contents
 * after the next build.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <chrono>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"

namespace sd {

namespace {

void FillEnvironment(Environment& e) {
  const RenderSettings& rs = RenderSettings::Current();
  e.skyTop = rs.skyTopColor;
  e.skyHorizon = rs.skyHorizonColor;
  e.skyBottom = rs.skyBottomColor;
  const Vector3 sd =
      glm::length(rs.sunDirection) > 1e-5f ? glm::normalize(rs.sunDirection) : Vector3(0, -1, 0);
  e.toSun = -sd;
  e.sun = {rs.sunColor.r * rs.sunIntensity, rs.sunColor.g * rs.sunIntensity, rs.sunColor.b * rs.sunIntensity,
           1};
  e.ambientSky = rs.ambientSkyColor;
  e.ambientGround = rs.ambientGroundColor;
  e.fog = rs.fog;
  e.fogStart = rs.fogStart;
  e.fogEnd = std::max(rs.fogEnd, rs.fogStart + 0.01f);
  e.shadowStrength = rs.shadowStrength;
  e.time = static_cast<float>(Time::time());
}

}  // namespace

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend) : backend_(std::move(backend)) {}

void RenderSystem::BuildScene(RenderList& out) {
  FillEnvironment(out.environment);
  // Holds raw pointers gathered afresh for each build, so a camera that has since left isn't
  // carried over.
  drawing_.clear();
  cameras_.ForEach([&](Camera& c) {
    if (c.isActiveAndEnabled()) drawing_.push_back(&c);
  });
  std::stable_sort(drawing_.begin(), drawing_.end(),
                   [](Camera* a, Camera* b) { return a->depth < b->depth; });
  if (out.views.size() < drawing_.size()) out.views.resize(drawing_.size());
  out.viewCount = drawing_.size();
  for (size_t i = 0; i < drawing_.size(); ++i) {
    // Each camera gets its own scope, but all share the bounds cache. Finish must follow the four
    // builders, once the view has all its items.
    ViewScope scope(*drawing_[i], out.views[i], groundProbe_, bounds_);
    BuildMeshRenderers(meshes_, scope);
    BuildSkinnedMeshRenderers(skinned_, scope);
    BuildLineRenderers(lines_, scope);
    BuildParticleSystems(particles_, scope);
    scope.Finish();
  }
}

const Frame& RenderSystem::BuildFrame() {
  const auto t0 = std::chrono::steady_clock::now();
  // Figures are posed first, so the items that follow their heads are listed where they are now.
  if (auto* animation = World::Get().Find<AnimationSystem>()) animation->PoseFigures();
  BuildScene(frame_.scene);
  // Without a backend the screen's size stands in, so a frame can be built with nothing to draw
  // it.
  frame_.size = backend_ ? backend_->targetSize() : FrameSize{Screen::width(), Screen::height()};
  frame_.interface.Clear();
  frame_.overlays.Clear();
  // Layers run after the scene and the two clears, so they can read the finished scene and their
  // additions survive.
  for (const std::unique_ptr<FrameLayer>& layer : layers_) layer->Build(frame_);
  // Measured before Draw is called, so the backend's time is not included.
  buildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return frame_;
}

void RenderSystem::Render() {
  BuildFrame();
  if (backend_) backend_->Draw(frame_);
}

}  // namespace sd
