#pragma once
// A renderer that carries its own mesh (a character's body); skins swap its material.
#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace sd {

class SkinnedMeshRenderer : public Renderer {
  SD_COMPONENT(SkinnedMeshRenderer)

 public:
  std::shared_ptr<Mesh> sharedMesh;
  // The transform the mesh follows (the object's own one when unset).
  Ref<Transform> rootBone;
};

}  // namespace sd
