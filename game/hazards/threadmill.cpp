/*
 * Lowers the texture offset by 0.2 each second without wrapping, so it stands at -2 after ten
 * seconds.
 */
#include "game/hazards/threadmill.h"

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

SD_REGISTER_COMPONENT_BASE(threadmill, sd::Behaviour)

void threadmill::Register(sd::TypeBuilder<threadmill>&) {}

void threadmill::Awake() { mesh = GetComponent<sd::Renderer>(); }

void threadmill::Update() {
  scaleY -= 0.2f * sd::Time::deltaTime();
  if (mesh && mesh->material()) mesh->material()->mainTextureOffset = {0.24f, scaleY};
}
