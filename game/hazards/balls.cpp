#include "game/hazards/balls.h"

#include "engine/device/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"

SD_REGISTER_COMPONENT_BASE(balls, sd::Behaviour)

void balls::Register(sd::TypeBuilder<balls>& t) {
  t.field("controller", &balls::controller).op("Move", &balls::Move);
}

namespace {

// The height, in the parent's space, that a plain ball sinks to.
constexpr float kSunkHeight = -0.2558731f;
constexpr float kPassThroughSeconds = 1;
constexpr float kReleaseSeconds = 0.5f;
constexpr float kSlam = 150;
constexpr float kSinkDelay = 0.7f;

// What a collider belongs to: the body it is part of, else its own object. A runner's colliders
// sit on child objects of the tagged runner.
const sd::GameObject& Owner(const sd::Collider& c) {
  const sd::Rigidbody* body = c.attachedRigidbody();
  return body ? body->gameObject() : c.gameObject();
}

}  // namespace

void balls::Start() {
  const sd::Vector3 local = transform().localPosition();
  newPos = {local.x, kSunkHeight, local.z};
  if (!controller) return;
  StartCoroutine(startFunc());
  sd::Transform* first = transform().childCount() > 0 ? transform().GetChild(0) : nullptr;
  rend = first ? first->gameObject().GetComponent<sd::MeshRenderer>() : nullptr;
  const float r = sd::Random::value();
  const float g = sd::Random::value();
  const float b = sd::Random::value();
  randonColor = {r, g, b, 1};
  if (rend) rend->material()->color = randonColor;
}

sd::Routine balls::startFunc() {
  colls = GetComponent<sd::BoxCollider>();
  if (colls) colls->setIsTrigger(true);
  co_await sd::WaitForSeconds(kPassThroughSeconds);
  if (colls) colls->setIsTrigger(false);
}

void balls::OnCollisionEnter(const sd::Collision& collision) {
  if (!collision.collider) return;
  const sd::GameObject& other = Owner(*collision.collider);
  if (!controller) {
    Bumped(other);
    return;
  }
  if (!other.CompareTag("enemy") || !collision.rigidbody) return;
  rb = collision.rigidbody;
  rb->setIsKinematic(true);
  StartCoroutine(StopBall());
  StartCoroutine(startFunc());
}

// On the course a runner's body is a trigger, so its bump arrives as a trigger entry.
void balls::OnTriggerEnter(sd::Collider& other) {
  if (!controller) Bumped(Owner(other));
}

void balls::Bumped(const sd::GameObject& by) {
  if (by.CompareTag("Player") || by.CompareTag("AI")) Invoke("Move", kSinkDelay);
}

sd::Routine balls::StopBall() {
  co_await sd::WaitForSeconds(kReleaseSeconds);
  if (!rb) co_return;
  rb->setIsKinematic(false);
  rb->AddForce(-sd::math::up() * kSlam, sd::ForceMode::Impulse);
}

sd::Rigidbody* balls::held() const { return rb.get(); }

void balls::Move() { transform().setLocalPosition(newPos); }
