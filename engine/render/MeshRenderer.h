#pragma once
// Draws the mesh of the MeshFilter on the same object with its material.
#include "engine/core/CachedComponent.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"

namespace sd {

class MeshRenderer : public Renderer {
  SD_COMPONENT(MeshRenderer)

 public:
  // The MeshFilter on the same object, or null: looked up once, and again only once the found one
  // is gone or, while there is none, the object's components change.
  MeshFilter* filter();

 protected:
  void JoinRender(RenderSystem& r) override;
  void LeaveRender(RenderSystem& r) override;

 private:
  CachedComponent<MeshFilter> filter_;
};

}  // namespace sd
