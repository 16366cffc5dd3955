#pragma once
// Draws the mesh of the MeshFilter on the same object with its material.
#include "engine/render/Renderer.h"

namespace sd {

class MeshRenderer : public Renderer {
  SD_COMPONENT(MeshRenderer)
};

}  // namespace sd
