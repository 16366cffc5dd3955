#pragma once
// A renderer that carries its own mesh (a character's body); skins swap its material. With a
// StickFigure on the same object it draws the figure's pose instead of the mesh.
#include <memory>

#include "engine/core/CachedComponent.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace sd {

class StickFigure;

class SkinnedMeshRenderer : public Renderer {
  SD_COMPONENT(SkinnedMeshRenderer)

 public:
  std::shared_ptr<Mesh> sharedMesh;
  // The transform the mesh follows (the object's own one when unset).
  Ref<Transform> rootBone;

  // The StickFigure on the same object, or null: looked up once, and again only once the found one
  // is gone or, while there is none, the object's components change.
  StickFigure* figure();

 protected:
  void JoinRender(RenderSystem& r) override;
  void LeaveRender(RenderSystem& r) override;

 private:
  CachedComponent<StickFigure> figure_;
};

}  // namespace sd
