#pragma once
// Base of everything drawn with a material (mesh, skinned mesh and line renderers).
//
// `sharedMaterial` is the material asset the renderer was given; changing that asset changes
// every renderer that uses it. `material()` gives this renderer a copy of its own on first use
// and returns that copy from then on: writes to it show on this renderer only, and the shared
// asset is left as it was. Giving the renderer another material drops its copy.
#include <memory>

#include "engine/core/Engine.h"
#include "engine/render/Material.h"

namespace sd {

class RenderSystem;

class Renderer : public Behaviour {
  SD_COMPONENT(Renderer)

 public:
  std::shared_ptr<Material> sharedMaterial() const { return shared_; }
  void setSharedMaterial(std::shared_ptr<Material> m);

  // This renderer's own material, made from the shared one on first use.
  std::shared_ptr<Material> material();
  // A new copy of the shared material (a default one when there is none), as material() makes;
  // the renderer does not take it.
  std::shared_ptr<Material> CopyOfSharedMaterial() const;
  // Uses `m` as it is (no copy): the same as setSharedMaterial.
  void setMaterial(std::shared_ptr<Material> m) { setSharedMaterial(std::move(m)); }
  bool hasMaterialInstance() const { return instance_ != nullptr; }
  // Draws with `m`, a copy the caller made earlier (with material()) and kept, until another
  // material is given: for an effect that comes and goes, which would otherwise make a new copy
  // each time it comes back. The shared material stays the renderer's.
  void UseMaterialInstance(std::shared_ptr<Material> m) { instance_ = std::move(m); }

  // What the renderer draws with: its own copy if it has one, else the shared material.
  const Material* activeMaterial() const { return instance_ ? instance_.get() : shared_.get(); }

  bool castShadows = true;
  bool receiveShadows = true;

  // Joins the render system, when the program draws.
  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Joins or leaves the render system's list for this kind of renderer.
  virtual void JoinRender(RenderSystem& r) = 0;
  virtual void LeaveRender(RenderSystem& r) = 0;

 private:
  std::shared_ptr<Material> shared_;
  std::shared_ptr<Material> instance_;
};

}  // namespace sd
