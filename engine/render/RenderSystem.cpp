/*
 * Collects the enabled cameras, renderers and particle systems that have joined and turns them
 * into one render list per frame. Render calls BuildList, which poses the figures, gathers
 * pointers and runs the builder, then passes the list to the backend.
 */
#include "engine/render/RenderSystem.h"

#include <chrono>

#include "engine/anim/AnimationSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

namespace sd {

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend) : backend_(std::move(backend)) {}

void RenderSystem::Add(Camera& c) { cameras_.Add(c); }
void RenderSystem::Remove(Camera& c) { cameras_.Remove(c); }
void RenderSystem::Add(Renderer& r) { renderers_.Add(r); }
void RenderSystem::Remove(Renderer& r) { renderers_.Remove(r); }
void RenderSystem::Add(ParticleSystem& p) { particles_.Add(p); }
void RenderSystem::Remove(ParticleSystem& p) { particles_.Remove(p); }

const RenderList& RenderSystem::BuildList() {
  const auto t0 = std::chrono::steady_clock::now();
  // Figures are posed first, so the items that follow their heads are listed where they are now.
  if (auto* animation = World::Get().Find<AnimationSystem>()) animation->PoseFigures();
  std::vector<Camera*> cameras;
  cameras_.ForEach([&](Camera& c) { cameras.push_back(&c); });
  std::vector<Component*> drawn;
  renderers_.ForEach([&](Renderer& r) { drawn.push_back(&r); });
  particles_.ForEach([&](ParticleSystem& p) { drawn.push_back(&p); });
  // The gathered pointers serve this call only. `list_` is filled again by the next build, so
  // callers must not keep the returned reference as a snapshot.
  builder_.Build(list_, cameras, drawn);
  buildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return list_;
}

void RenderSystem::Render() {
  BuildList();
  // With no backend the list is still built and timed.
  if (backend_) backend_->Draw(list_);
}

}  // namespace sd
