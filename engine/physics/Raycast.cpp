// Ray casts against the Bullet world.
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/BulletScene.h"
#include "engine/physics/Overlap.h"

namespace sd::physics_detail {

namespace {

// A ray that starts this far inside a shape finds no way out of it in Bullet's test either.
constexpr double kInside = 1e-4;
// Bullet's ray test stops once within 0.01 of a shape: a ray that never comes this close to a
// shape cannot hit it, nor hit it nearer than this short of the shape's distance.
constexpr double kReachSlack = 0.05;

class ClosestAccepted final : public btCollisionWorld::RayResultCallback {
 public:
  ClosestAccepted(const btVector3& from, const btVector3& to, float reach, int mask, bool hitTriggers)
      : reach_(reach), mask_(mask), hitTriggers_(hitTriggers) {
    origin_.kind = Core::Kind::Point;
    origin_.a = from;
    ray_.kind = Core::Kind::Segment;
    ray_.a = from;
    ray_.b = to;
  }

  // Before Bullet's exact test of an object whose box the ray crosses: the layer mask (ours, not
  // Bullet's groups), the trigger setting, a collider the ray starts in (the caster's own, for
  // one), one the ray passes clear of and one that cannot be nearer than the nearest hit so far
  // rule it out. Each only leaves out what Bullet's test would not take.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kColliderObject) {
      const auto& cp = *static_cast<const ColliderProxy*>(o->getUserPointer());
      if (!Accepts(cp)) return false;
      Core shape;
      double from = 0, along = 0;
      if (!CoreOf(*o->getCollisionShape(), o->getWorldTransform(), shape) || !SignedDistance(origin_, shape, from))
        return true;
      if (from < -kInside) return false;
      if ((from - kReachSlack) / reach_ >= m_closestHitFraction) return false;
      return !(SignedDistance(ray_, shape, along) && along > kReachSlack);
    }
    if (o->getUserIndex() == kBodyObject) {
      for (const ColliderProxy* p : static_cast<const BodyProxy*>(o->getUserPointer())->parts)
        if (p && Accepts(*p)) return true;
    }
    return false;
  }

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

  Core origin_, ray_;
  double reach_;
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
  const btVector3 from = Bt(origin), to = Bt(origin + dir * reach);
  ClosestAccepted cb(from, to, reach, layerMask, hitTriggers);
  world_->rayTest(from, to, cb);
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
