#pragma once
// A body moved by the physics world (dynamic) or by its transform (kinematic). The colliders on
// its object and on its child objects make up its shape.
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sd {

namespace physics_detail {
class BulletScene;
}

enum class ForceMode {
  Force,           // mass × distance / time², spread over the step
  Acceleration,    // distance / time², spread over the step, whatever the mass
  Impulse,         // mass × distance / time, at once
  VelocityChange,  // distance / time, at once, whatever the mass
};

// Axes a body may not move along or turn about (world axes). Values combine as bits.
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasAll(RigidbodyConstraints set, RigidbodyConstraints c) {
  return (static_cast<int>(set) & static_cast<int>(c)) == static_cast<int>(c);
}
// Scene files name single values or give the bits as a number.
inline std::array<EnumEntry, 10> sd_enum_entries(RigidbodyConstraints*) {
  return {{{"None", 0},
           {"FreezePositionX", 2},
           {"FreezePositionY", 4},
           {"FreezePositionZ", 8},
           {"FreezeRotationX", 16},
           {"FreezeRotationY", 32},
           {"FreezeRotationZ", 64},
           {"FreezePosition", 14},
           {"FreezeRotation", 112},
           {"FreezeAll", 126}}};
}

class Rigidbody final : public Component {
  SD_COMPONENT(Rigidbody)

 public:
  // The most rigid bodies one scene load may make: a level has its six runners and a few balls.
  static constexpr std::size_t kMaxPerScene = 256;

  Rigidbody();
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void setMass(float m);
  // Each step the velocity is scaled by max(0, 1 − drag × step).
  float drag() const { return drag_; }
  void setDrag(float d) { drag_ = d < 0 ? 0 : d; }
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d) { angularDrag_ = d < 0 ? 0 : d; }
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on) { useGravity_ = on; }

  // A kinematic body follows its transform and ignores forces. Turning it dynamic keeps its pose
  // and starts it from rest.
  bool isKinematic() const { return isKinematic_; }
  void setIsKinematic(bool on);

  RigidbodyConstraints constraints() const { return constraints_; }
  void setConstraints(RigidbodyConstraints c) { constraints_ = c; }
  bool freezeRotation() const { return HasAll(constraints_, RigidbodyConstraints::FreezeRotation); }
  void setFreezeRotation(bool on);

  // World space, units per second and radians per second.
  Vector3 velocity() const { return velocity_; }
  void setVelocity(const Vector3& v) { velocity_ = v; }
  Vector3 angularVelocity() const { return angularVelocity_; }
  void setAngularVelocity(const Vector3& w) { angularVelocity_ = w; }

  // World space. Nothing happens on a kinematic body.
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

 private:
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  Vector3 velocity_{0, 0, 0};
  Vector3 angularVelocity_{0, 0, 0};
  // Waiting for the next step.
  Vector3 force_{0, 0, 0};
  Vector3 torque_{0, 0, 0};
  Vector3 torqueImpulse_{0, 0, 0};
  friend class physics_detail::BulletScene;
};

}  // namespace sd
