/*
 * Registers the renderer's type and its two fields, looks up the figure through a cache tied to
 * the object, and adds the renderer to the render system or removes it.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/anim/StickFigure.h"
#include "engine/render/RenderSystem.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(SkinnedMeshRenderer, Renderer)

void SkinnedMeshRenderer::Register(TypeBuilder<SkinnedMeshRenderer>& t) {
  t.field("mesh", &SkinnedMeshRenderer::sharedMesh).field("rootBone", &SkinnedMeshRenderer::rootBone);
}

StickFigure* SkinnedMeshRenderer::figure() { return figure_.Get(gameObject()); }

void SkinnedMeshRenderer::JoinRender(RenderSystem& r) { r.Add(*this); }
void SkinnedMeshRenderer::LeaveRender(RenderSystem& r) { r.Remove(*this); }

}  // namespace sd
