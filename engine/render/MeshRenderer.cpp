/*
 * Registers the component as a Renderer, with no fields of its own.
 */
#include "engine/render/MeshRenderer.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(MeshRenderer, Renderer)

void MeshRenderer::Register(TypeBuilder<MeshRenderer>&) {}

}  // namespace sd
