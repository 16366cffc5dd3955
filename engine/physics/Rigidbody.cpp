/*
 * Keeps a body's settings and collects the pushes given to it. A body joins the PhysicsWorld when
 * constructed and leaves it when destroyed. In between, linear impulses and velocity changes alter
 * its velocity at once, while forces and torques add up for the next step.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(Rigidbody, Component)

void Rigidbody::Register(TypeBuilder<Rigidbody>& t) {
  t.property("mass", &Rigidbody::mass, &Rigidbody::setMass)
      .property("drag", &Rigidbody::drag, &Rigidbody::setDrag)
      .property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::setAngularDrag)
      .property("useGravity", &Rigidbody::useGravity, &Rigidbody::setUseGravity)
      .property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setIsKinematic)
      .property("constraints", &Rigidbody::constraints, &Rigidbody::setConstraints)
      // Every pair of overlapping bodies keeps a contact record: n bodies piled together make n²/2 of
      // them (1 000 took 1.9 GB). A level has its runners and a few balls, a few dozen at most.
      .maxPerScene(Rigidbody::kMaxPerScene, "every pair of overlapping bodies costs memory");
}

Rigidbody::Rigidbody() {
  if (auto* physics = World::Get().Need<PhysicsWorld>()) physics->Add(*this);
}

Rigidbody::~Rigidbody() {
  if (auto* physics = World::Get().Find<PhysicsWorld>()) physics->Remove(*this);
}

void Rigidbody::setMass(float m) {
  constexpr float kMinMass = 1e-7f;
  // Keeps the divisor in AddForce above zero: a mass of 0 or -3 is stored as 1e-7.
  mass_ = m < kMinMass ? kMinMass : m;
}

void Rigidbody::setIsKinematic(bool on) {
  // Only the change from kinematic to dynamic clears the motion; passing false to a body already
  // dynamic leaves its velocity and waiting forces alone.
  if (isKinematic_ && !on) {
    velocity_ = angularVelocity_ = Vector3(0);
    force_ = torque_ = torqueImpulse_ = Vector3(0);
  }
  isKinematic_ = on;
}

void Rigidbody::setFreezeRotation(bool on) {
  const int bits = static_cast<int>(constraints_);
  const int rot = static_cast<int>(RigidbodyConstraints::FreezeRotation);
  // Turning it off also frees a rotation axis frozen singly: 20 (Y position 4, X rotation 16)
  // becomes 4, while turning it on gives 116.
  constraints_ = static_cast<RigidbodyConstraints>(on ? bits | rot : bits & ~rot);
}

void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
  if (isKinematic_) return;
  switch (mode) {
    case ForceMode::Force: force_ += f; break;
    case ForceMode::Acceleration: force_ += f * mass_; break;
    case ForceMode::Impulse: velocity_ += f / mass_; break;
    case ForceMode::VelocityChange: velocity_ += f; break;
  }
}

void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
  if (isKinematic_) return;
  switch (mode) {
    case ForceMode::Force: torque_ += t; break;
    case ForceMode::Acceleration: torque_ += t * mass_; break;
    // Unlike a linear impulse this one waits: the spin it gives depends on inertia, which this
    // class does not hold.
    case ForceMode::Impulse: torqueImpulse_ += t; break;
    case ForceMode::VelocityChange: angularVelocity_ += t; break;
  }
}

}  // namespace sd
