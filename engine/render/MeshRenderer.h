#pragma once
// Draws the mesh of the MeshFilter on the same object with its material.
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"

namespace sd {

class MeshRenderer : public Renderer {
  SD_COMPONENT(MeshRenderer)

 public:
  // The MeshFilter on the same object, or null: looked up once, and again only while there is
  // none (or the one found is gone).
  MeshFilter* filter();

 protected:
  void JoinRender(RenderSystem& r) override;
  void LeaveRender(RenderSystem& r) override;

 private:
  Ref<MeshFilter> filter_;
};

}  // namespace sd
