// Ray casts against the Bullet world.
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/BulletScene.h"

namespace sd::physics_detail {

namespace {

class ClosestAccepted final : public btCollisionWorld::RayResultCallback {
 public:
  ClosestAccepted(int mask, bool hitTriggers) : mask_(mask), hitTriggers_(hitTriggers) {}

  // Every object is a candidate; the layer mask is ours, not Bullet's groups.
  bool needsCollision(btBroadphaseProxy*) const override { return true; }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderProxy* cp = Scene::Resolve(r.m_collisionObject, child);
    if (!cp || !Accepts(*cp) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hit = cp;
    return r.m_hitFraction;
  }

  ColliderProxy* hit = nullptr;
  btVector3 normal{0, 0, 0};

 private:
  bool Accepts(const ColliderProxy& cp) const {
    const Collider& c = *cp.owner;
    if (cp.mode == ColliderProxy::Mode::None || !c.alive() || !c.enabled()) return false;
    const GameObject& g = c.gameObject();
    if (g.layer < 0 || g.layer >= Physics::kLayerCount || !((mask_ >> g.layer) & 1)) return false;
    if (cp.trigger && !hitTriggers_) return false;
    return g.live() && g.activeInHierarchy();
  }

  int mask_;
  bool hitTriggers_;
};

}  // namespace

bool Scene::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* out, float maxDistance,
                    int layerMask, QueryTriggerInteraction triggers) {
  const float length = glm::length(direction);
  if (!(length > 1e-12f) || !std::isfinite(length) || !(maxDistance > 0)) return false;
  const Vector3 dir = direction / length;
  const float reach = std::min(maxDistance, kMaxRayLength);
  const bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                           (triggers == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
  ClosestAccepted cb(layerMask, hitTriggers);
  world_->rayTest(Bt(origin), Bt(origin + dir * reach), cb);
  if (!cb.hit) return false;
  if (out) {
    Collider& c = *cb.hit->owner;
    out->distance = cb.m_closestHitFraction * reach;
    out->point = origin + dir * out->distance;
    out->normal = glm::normalize(Glm(cb.normal));
    out->collider = &c;
    out->gameObject = &c.gameObject();
    out->transform = &c.transform();
    out->rigidbody = cb.hit->body ? cb.hit->body->owner : nullptr;
  }
  return true;
}

}  // namespace sd::physics_detail
