#pragma once
// The mesh a MeshRenderer on the same object draws.
#include <memory>

#include "engine/core/Engine.h"
#include "engine/render/Mesh.h"

namespace sd {

class MeshFilter : public Component {
  SD_COMPONENT(MeshFilter)

 public:
  std::shared_ptr<Mesh> mesh;
};

}  // namespace sd
