/*
 * Passes each call on to the one BulletScene it owns, first bringing that scene up to date for ray
 * queries when its structure has changed.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/BulletScene.h"

namespace sd {

PhysicsWorld::PhysicsWorld() : scene_(std::make_unique<physics_detail::BulletScene>()) {}
// Defaulted here because the header only forward-declares BulletScene, and unique_ptr needs the
// complete type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(float dt) { scene_->Step(dt); }

void PhysicsWorld::SyncTransforms() { scene_->Sync(); }

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit,
                           float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  if (queryObserver_) queryObserver_({origin, direction, maxDistance, layerMask, triggers});
  // Moves alone do not trigger this, but it is the same full Sync that SyncTransforms runs, so
  // once it does run, pending moves come in too.
  if (scene_->structureChanged()) scene_->Sync();
  return scene_->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool PhysicsWorld::DrawnRaycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit,
                                float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  // Syncs on the same condition as Raycast, but without telling the observer.
  if (scene_->structureChanged()) scene_->Sync();
  return scene_->DrawnRaycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

int PhysicsWorld::collisionObjectCount() const { return scene_->objectCount(); }
std::string PhysicsWorld::DescribeBullet() const { return scene_->Holding(); }
void PhysicsWorld::SetThoroughSync(bool on) { scene_->SetThorough(on); }

void PhysicsWorld::Add(Collider& c) { scene_->Add(c); }
void PhysicsWorld::Remove(Collider& c) { scene_->Remove(c); }
void PhysicsWorld::Add(Rigidbody& b) { scene_->Add(b); }
void PhysicsWorld::Remove(Rigidbody& b) { scene_->Remove(b); }

}  // namespace sd
