#pragma once
// Drawing, as an installed system: the cameras, renderers and particle systems that are enabled
// join it, and each World::Render() builds the frame's render list from them and hands it to the
// backend that draws (OpenGL on the desktop and the web).
//
//   auto& r = World::Get().Install<RenderSystem>({{Phase::Render, 0}}, std::move(backend));
//
// Install it before loading scenes. A program that never draws (the simulator) does not install
// it, and the components then simply have no system to join.
#include <memory>

#include "engine/core/ComponentList.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderList.h"
#include "engine/render/Renderer.h"

namespace sd {

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // Draws a frame: the world as `list` has it, and whatever the backend adds over it.
  virtual void Draw(const RenderList& list) = 0;
};

class RenderSystem : public System {
 public:
  static constexpr std::string_view kName = "render";
  explicit RenderSystem(std::unique_ptr<RenderBackend> backend = nullptr);

  void Add(Camera& c);
  void Remove(Camera& c);
  void Add(Renderer& r);
  void Remove(Renderer& r);
  void Add(ParticleSystem& p);
  void Remove(ParticleSystem& p);

  // Where shadows find the ground (none: no shadows).
  void SetGroundProbe(GroundProbe probe) { builder_.groundProbe = std::move(probe); }

  void Render() override;
  // The list of the last frame drawn.
  const RenderList& list() const { return list_; }
  // Builds this frame's list without drawing it.
  const RenderList& BuildList();
  // CPU time the last Render spent building the list, milliseconds.
  double buildMilliseconds() const { return buildMs_; }
  RenderBackend* backend() const { return backend_.get(); }

 private:
  std::unique_ptr<RenderBackend> backend_;
  ComponentList<Camera> cameras_;
  ComponentList<Renderer> renderers_;
  ComponentList<ParticleSystem> particles_;
  RenderListBuilder builder_;
  RenderList list_;
  double buildMs_ = 0;
};

}  // namespace sd
