/*
 * Holds a camera's settings and carries world points to the screen: the view matrix places a point
 * relative to the camera, the projection matrix applies the lens, and WorldToScreenPoint chains
 * both down to pixels. Enabling adds the camera to the RenderSystem and disabling removes it;
 * where none is found, both do nothing.
 */
#include "engine/render/Camera.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(Camera, Behaviour)

void Camera::Register(TypeBuilder<Camera>& t) {
  t.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("backgroundColor", &Camera::backgroundColor)
      .field("clearFlags", &Camera::clearFlags)
      .field("depth", &Camera::depth)
      .field("cullingMask", &Camera::cullingMask);
}

Camera* Camera::main() {
  for (GameObject* go : World::Get().Objects()) {
    if (!go->activeInHierarchy() || !go->CompareTag("MainCamera")) continue;
    for (Camera* c : go->GetComponents<Camera>())
      if (c->enabled()) return c;
  }
  return nullptr;
}

void Camera::OnEnable() {
  if (auto* r = World::Get().Find<RenderSystem>()) r->Add(*this);
}
void Camera::OnDisable() {
  if (auto* r = World::Get().Find<RenderSystem>()) r->Remove(*this);
}

float Camera::aspect() const { return Screen::aspect(); }

glm::mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  // Camera frame without scale, then flip z so forward is view -z.
  glm::mat4 frame = glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation());
  // A point 5 units ahead of an unrotated camera at the origin has z = 5 in its frame and -5 after
  // the flip.
  return glm::scale(glm::mat4(1), Vector3(1, 1, -1)) * glm::inverse(frame);
}

glm::mat4 Camera::projectionMatrix() const {
  return glm::perspective(fieldOfView * math::kDeg2Rad, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  const glm::vec4 view = viewMatrix() * glm::vec4(world, 1);
  const glm::vec4 clip = projectionMatrix() * view;
  // clip.w is the distance in front of the camera, so 0 means level with the eye, where the
  // division below has no result.
  if (clip.w == 0) return {0, 0, -view.z};
  const Vector3 ndc = Vector3(clip) / clip.w;
  return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(Screen::width()),
          (ndc.y * 0.5f + 0.5f) * static_cast<float>(Screen::height()), -view.z};
}

}  // namespace sd
