#pragma once
// Drawing, as an installed system: the cameras and drawn components that are enabled join it, in
// typed lists, one per kind; each World::Render() builds the frame from them (Frame.h: the scene's
// view from every camera through the kinds' builders, then the layers it was given, such as the
// interface) and hands it to the backend, which only draws (OpenGL on the desktop and the web).
//
//   auto& r = World::Get().Install<RenderSystem>({order::kRender}, std::move(backend));
//   r.AddLayer(std::make_unique<InterfaceLayer>());
//
// Install it before loading scenes. A program that never draws (the simulator) does not install
// it, and the components then simply have no system to join.
#include <memory>
#include <vector>

#include "engine/core/ComponentList.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Frame.h"
#include "engine/render/SceneBuilders.h"

namespace sd {

namespace order {
inline constexpr SystemSlot kRender{Phase::Render, 0};  // the frame is built and drawn
}  // namespace order

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // The size in pixels of the picture the next frame is drawn into.
  virtual FrameSize targetSize() const = 0;
  // Draws the frame as it is given.
  virtual void Draw(const Frame& frame) = 0;
};

class RenderSystem : public System {
 public:
  static constexpr std::string_view kName = "render";
  explicit RenderSystem(std::unique_ptr<RenderBackend> backend = nullptr);

  void Add(Camera& c) { cameras_.Add(c); }
  void Remove(Camera& c) { cameras_.Remove(c); }
  void Add(MeshRenderer& r) { meshes_.Add(r); }
  void Remove(MeshRenderer& r) { meshes_.Remove(r); }
  void Add(SkinnedMeshRenderer& r) { skinned_.Add(r); }
  void Remove(SkinnedMeshRenderer& r) { skinned_.Remove(r); }
  void Add(LineRenderer& r) { lines_.Add(r); }
  void Remove(LineRenderer& r) { lines_.Remove(r); }
  void Add(ParticleSystem& p) { particles_.Add(p); }
  void Remove(ParticleSystem& p) { particles_.Remove(p); }

  // Where shadows find the ground (none: no shadows).
  void SetGroundProbe(GroundProbe probe) { groundProbe_ = std::move(probe); }
  // A part of the frame built after the scene, over it (in the order added).
  void AddLayer(std::unique_ptr<FrameLayer> layer) { layers_.push_back(std::move(layer)); }

  void Render() override;
  // The last frame built.
  const Frame& frame() const { return frame_; }
  // Builds this frame without drawing it.
  const Frame& BuildFrame();
  // CPU time the last frame took to build, milliseconds.
  double buildMilliseconds() const { return buildMs_; }
  RenderBackend* backend() const { return backend_.get(); }

 private:
  void BuildScene(RenderList& out);

  std::unique_ptr<RenderBackend> backend_;
  ComponentList<Camera> cameras_;
  ComponentList<MeshRenderer> meshes_;
  ComponentList<SkinnedMeshRenderer> skinned_;
  ComponentList<LineRenderer> lines_;
  ComponentList<ParticleSystem> particles_;
  std::vector<std::unique_ptr<FrameLayer>> layers_;
  GroundProbe groundProbe_;
  MeshBounds bounds_;
  std::vector<Camera*> drawing_;
  Frame frame_;
  double buildMs_ = 0;
};

}  // namespace sd
