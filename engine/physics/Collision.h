#pragma once
// What a behaviour is told when one of its object's colliders starts touching another.
#include <vector>

#include "engine/core/Math.h"

namespace sd {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};  // unit, pointing from the other collider towards this one
  float separation = 0;     // negative while the shapes overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// The pointers are valid during the callback.
struct Collision {
  Collider* collider = nullptr;  // the other collider
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  Rigidbody* rigidbody = nullptr;  // the other collider's body, nullptr when it is static
  std::vector<ContactPoint> contacts;
  // The other body's velocity minus this one's, in the step the contact began.
  Vector3 relativeVelocity{0, 0, 0};

  int contactCount() const { return static_cast<int>(contacts.size()); }
};

}  // namespace sd
