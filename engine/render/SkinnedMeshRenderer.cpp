/*
 * Registers the skinned renderer under Renderer and exposes its mesh and root bone as fields.
 */
#include "engine/render/SkinnedMeshRenderer.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(SkinnedMeshRenderer, Renderer)

void SkinnedMeshRenderer::Register(TypeBuilder<SkinnedMeshRenderer>& t) {
  t.field("mesh", &SkinnedMeshRenderer::sharedMesh).field("rootBone", &SkinnedMeshRenderer::rootBone);
}

}  // namespace sd
