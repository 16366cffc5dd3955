/*
 * Gives colliders their editable settings and ties their lifetime to the physics world.
 * Construction adds a collider there and destruction removes it. In between, setters only store a
 * value and raise counters, and no setter calls the physics world. The sync compares those
 * counters to find what changed, so a new setter must raise them too.
 */
#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace sd {

SD_REGISTER_ABSTRACT_BASE(Collider, Component)
SD_REGISTER_COMPONENT_BASE(BoxCollider, Collider)
SD_REGISTER_COMPONENT_BASE(SphereCollider, Collider)
SD_REGISTER_COMPONENT_BASE(CapsuleCollider, Collider)

void Collider::Register(TypeBuilder<Collider>& t) {
  t.property("enabled", &Collider::enabled, &Collider::setEnabled)
      .property("isTrigger", &Collider::isTrigger, &Collider::setIsTrigger)
      .property("center", &Collider::center, &Collider::setCenter);
}

void BoxCollider::Register(TypeBuilder<BoxCollider>& t) {
  t.property("size", &BoxCollider::size, &BoxCollider::setSize);
}

void SphereCollider::Register(TypeBuilder<SphereCollider>& t) {
  t.property("radius", &SphereCollider::radius, &SphereCollider::setRadius);
}

void CapsuleCollider::Register(TypeBuilder<CapsuleCollider>& t) {
  t.property("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius)
      .property("height", &CapsuleCollider::height, &CapsuleCollider::setHeight)
      .property("direction", &CapsuleCollider::direction, &CapsuleCollider::setDirection);
}

Collider::Collider() {
  if (auto* physics = World::Get().Need<PhysicsWorld>()) physics->Add(*this);
}

Collider::~Collider() {
  if (auto* physics = World::Get().Find<PhysicsWorld>()) physics->Remove(*this);
}

void Collider::setEnabled(bool on) {
  // Setting the same value again returns before the counter, so it costs the next sync nothing. A
  // real change leaves `revision_` alone, since the shape stays as it was.
  if (enabled_ == on) return;
  enabled_ = on;
  ++settingsVersion_;
}

void Collider::setIsTrigger(bool on) {
  if (isTrigger_ == on) return;
  isTrigger_ = on;
  ++settingsVersion_;
}

void Collider::setCenter(const Vector3& c) {
  // Not compared with the old value: even an equal centre raises both counters.
  center_ = c;
  Changed();
}

Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }

void BoxCollider::setSize(const Vector3& s) {
  // Mirrored sizes are folded to positive lengths, so (-2, 1, 3) is kept as (2, 1, 3).
  size_ = glm::abs(s);
  Changed();
}

void SphereCollider::setRadius(float r) {
  // A negative radius becomes 0.
  radius_ = std::max(r, 0.0f);
  Changed();
}

void CapsuleCollider::setRadius(float r) {
  radius_ = std::max(r, 0.0f);
  Changed();
}

void CapsuleCollider::setHeight(float h) {
  height_ = std::max(h, 0.0f);
  Changed();
}

void CapsuleCollider::setDirection(int axis) {
  // A bad axis such as 3 keeps the old direction and raises no counter.
  if (axis < 0 || axis > 2) {
    Log::Warning("CapsuleCollider: direction {} is not 0, 1 or 2; keeping {}", axis, direction_);
    return;
  }
  direction_ = axis;
  Changed();
}

}  // namespace sd
