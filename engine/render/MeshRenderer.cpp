/*
 * Enters the renderer in the render system and finds the mesh filter on its own object through a
 * cached lookup.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/RenderSystem.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(MeshRenderer, Renderer)

void MeshRenderer::Register(TypeBuilder<MeshRenderer>&) {}

MeshFilter* MeshRenderer::filter() { return filter_.Get(gameObject()); }

void MeshRenderer::JoinRender(RenderSystem& r) { r.Add(*this); }
void MeshRenderer::LeaveRender(RenderSystem& r) { r.Remove(*this); }

}  // namespace sd
