/*
 * Connects a renderer to the render system while it is enabled, and manages its shared material
 * and its private copy.
 */
#include "engine/render/Renderer.h"

#include "engine/render/RenderSystem.h"

namespace sd {

SD_REGISTER_ABSTRACT_BASE(Renderer, Behaviour)

void Renderer::Register(TypeBuilder<Renderer>& t) {
  t.property("material", &Renderer::sharedMaterial, &Renderer::setSharedMaterial)
      .field("castShadows", &Renderer::castShadows)
      .field("receiveShadows", &Renderer::receiveShadows);
}

void Renderer::OnEnable() {
  // With no render system installed, enabling does nothing; the subclass's JoinRender picks the
  // typed list.
  if (auto* r = World::Get().Find<RenderSystem>()) JoinRender(*r);
}
void Renderer::OnDisable() {
  if (auto* r = World::Get().Find<RenderSystem>()) LeaveRender(*r);
}

void Renderer::setSharedMaterial(std::shared_ptr<Material> m) {
  shared_ = std::move(m);
  // The private copy came from the old material, so it is dropped and the next material() call
  // clones the new one.
  instance_.reset();
}

std::shared_ptr<Material> Renderer::material() {
  // Copied on first request, then the same instance is returned.
  if (!instance_) instance_ = CopyOfSharedMaterial();
  return instance_;
}

std::shared_ptr<Material> Renderer::CopyOfSharedMaterial() const {
  if (shared_) return shared_->Clone();
  auto m = std::make_shared<Material>();
  m->name = "Default (Instance)";
  return m;
}

}  // namespace sd
