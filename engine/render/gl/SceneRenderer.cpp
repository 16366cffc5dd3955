/*
 * Builds the frame's world and interface lists, passes both to the GL renderer and times each
 * half.
 */
#include "engine/render/gl/SceneRenderer.h"

#include <chrono>

#include "engine/physics/Physics.h"

namespace sd::gl {

namespace {
// Runner bodies (layer 8) and "Ignore Raycast" never catch a shadow.
constexpr int kShadowMask = Physics::DefaultRaycastLayers & ~(1 << 8);
}  // namespace

SceneRenderer::SceneRenderer() {
  world_.groundProbe = [](const Vector3& from, float maxDistance) -> std::optional<GroundHit> {
    RaycastHit hit;
    // Triggers are ignored, so a shadow passes through them to the solid ground below; a miss
    // gives no ground hit at all.
    if (!Physics::Raycast(from, Vector3(0, -1, 0), hit, maxDistance, kShadowMask,
                          QueryTriggerInteraction::Ignore))
      return std::nullopt;
    return GroundHit{hit.point, hit.normal};
  };
}

bool SceneRenderer::Init(std::string& error) {
  // Has to be copied before gl_.Init reads it. The default of 4 replaces kAutoSamples, so the
  // automatic choice needs samples set to 0.
  gl_.samples = samples;
  return gl_.Init(error);
}

void SceneRenderer::Render(unsigned target, int width, int height) {
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  world_.Build(list_);
  ui_.Build(uiList_);
  const auto t1 = Clock::now();
  gl_.Draw(list_, uiList_, target, width, height);
  const auto t2 = Clock::now();
  buildMs_ = std::chrono::duration<double, std::milli>(t1 - t0).count();
  submitMs_ = std::chrono::duration<double, std::milli>(t2 - t1).count();
}

}  // namespace sd::gl
