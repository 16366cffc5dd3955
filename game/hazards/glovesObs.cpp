/*
 * Each frame either eases the world rotation toward a yaw heading or spins the object locally, as
 * `rotate` selects; arrival starts the coroutine that switches modes and steps the heading.
 */
#include "game/hazards/glovesObs.h"

SD_REGISTER_COMPONENT_BASE(glovesObs, sd::Behaviour)

void glovesObs::Register(sd::TypeBuilder<glovesObs>& t) {
  t.field("rotate", &glovesObs::rotate).field("speed", &glovesObs::speed);
}

namespace {

// The angle in degrees between two rotations.
float AngleBetween(const sd::Quaternion& a, const sd::Quaternion& b) {
  // Opposite-signed quaternions are the same rotation, hence the absolute value; the cap keeps
  // rounding from giving acos more than 1.
  const float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * sd::math::kRad2Deg;
}

}  // namespace

void glovesObs::Update() {
  const float dt = sd::Time::deltaTime();
  sd::Transform& t = transform();
  if (!rotate) {
    t.setLocalRotation(t.localRotation() * spin_.Yaw(speed * dt));  // Rotate about its own axis
    return;
  }
  const sd::Quaternion target = heading_.Yaw(static_cast<float>(value));
  const sd::Quaternion now = glm::slerp(t.rotation(), target, sd::math::Clamp01(3 * dt));
  t.setRotation(now);
  // Easing covers a fraction of what remains, so within one degree counts as arrival.
  if (AngleBetween(now, target) < 1) StartCoroutine(stoprot());
}

sd::Routine glovesObs::stoprot() {
  rotate = false;
  co_await sd::WaitForSeconds(1.5);
  co_await sd::WaitForSeconds(0.5);
  value -= 90;
  rotate = true;
}
