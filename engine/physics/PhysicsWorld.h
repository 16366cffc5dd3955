#pragma once
// The physics system: keeps the Bullet world in step with the colliders and rigid bodies of the
// live objects, advances it once per fixed step and delivers trigger and collision entries.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"

namespace sd {

class Collider;
class Rigidbody;

namespace physics_detail {
class BulletScene;
}

class PhysicsWorld final : public System {
 public:
  static constexpr std::string_view kName = "physics";
  PhysicsWorld();
  ~PhysicsWorld() override;

  // Bring in pose and component changes, one Bullet step of exactly dt, write dynamic poses back
  // to their transforms, then call OnTriggerEnter / OnCollisionEnter for pairs that began touching.
  void FixedStep(float dt) override;

  void SyncTransforms();
  bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
               int layerMask, QueryTriggerInteraction triggers);
  bool DrawnRaycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
                    int layerMask, QueryTriggerInteraction triggers);

  // Objects in the Bullet world (bodies, static colliders and trigger volumes that move with bodies).
  int collisionObjectCount() const;
  // What the Bullet world holds, as text (tests that compare two ways of reaching it).
  std::string DescribeBullet() const;
  // Every sync looks at every collider in full, without the quick test that skips what is as it was.
  void SetThoroughSync(bool on);

  // A ray query as asked for, before it runs.
  struct RayQuery {
    Vector3 origin, direction;
    float maxDistance;
    int layerMask;
    QueryTriggerInteraction triggers;
  };
  // Sees every Raycast query (tools that record the physics work of a run; a query for what is
  // only drawn is no part of it); empty to stop.
  void SetQueryObserver(std::function<void(const RayQuery&)> observer) {
    queryObserver_ = std::move(observer);
  }

  // Components announce themselves when made and destroyed.
  void Add(Collider& c);
  void Remove(Collider& c);
  void Add(Rigidbody& b);
  void Remove(Rigidbody& b);

 private:
  std::unique_ptr<physics_detail::BulletScene> scene_;
  std::function<void(const RayQuery&)> queryObserver_;
};

}  // namespace sd
