// Ray casts against the Bullet world.
//
// The broad phase gathers the objects whose boxes the ray crosses. Most are ruled out before any
// exact test: by the layer mask (ours, not Bullet's groups), the trigger setting, a collider the
// ray starts in (the caster's own, for one) and one the ray passes clear of. The rest get Bullet's
// exact test nearest first, until none left can beat the nearest hit. Ties go to the object the
// broad phase found first, so the hit is the one testing every object in the broad phase's order
// would give, but for one thing: Bullet's test now and then reports a hit on a shape the ray
// passes well clear of (a few in ten thousand rays through a crowd), and those are left out here.
#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/BulletScene.h"
#include "engine/physics/Overlap.h"
#include "engine/physics/RayWalk.h"

namespace sd::physics_detail {

namespace {

// A ray that starts this far inside a shape finds no way out of it in Bullet's test either.
constexpr double kInside = 1e-4;
// Bullet's ray test stops once within 0.01 of a shape: a ray that never comes this close to a
// shape does not truly hit it, nor hit it nearer than this short of the shape's distance.
constexpr double kReachSlack = 0.05;
// How far a shape must lie behind a ray's start to be passed over unseen.
constexpr btScalar kBehindRoom = 1e-3f;

class ClosestAccepted final : public btCollisionWorld::RayResultCallback {
 public:
  ClosestAccepted(const btVector3& from, const btVector3& to, float reach, int mask, bool hitTriggers)
      : reach_(reach), mask_(mask), hitTriggers_(hitTriggers) {
    origin_.kind = Core::Kind::Point;
    origin_.a = from;
    ray_.kind = Core::Kind::Segment;
    ray_.a = from;
    ray_.b = to;
    ray_dir_ = (to - from).normalized();
    start_ = from.dot(ray_dir_);
  }

  // Whether `o` needs the exact test; `nearest` is a fraction of the ray no hit on it can come
  // before.
  bool Consider(const btCollisionObject& o, double& nearest) const {
    nearest = 0;
    if (o.getUserIndex() == kColliderObject) {
      const auto& cp = *static_cast<const ColliderProxy*>(o.getUserPointer());
      if (!Accepts(cp)) return false;
      Core shape;
      double from = 0, along = 0;
      if (!CoreOf(*o.getCollisionShape(), o.getWorldTransform(), shape) ||
          !SignedDistance(origin_, shape, from))
        return true;
      if (from < -kInside) return false;
      if (Behind(shape)) return false;
      if (SignedDistance(ray_, shape, along) && along > kReachSlack) return false;
      nearest = (from - kReachSlack) / reach_;
      return nearest < 1;
    }
    if (o.getUserIndex() == kBodyObject) {
      for (const ColliderProxy* p : static_cast<const BodyProxy*>(o.getUserPointer())->parts)
        if (p && Accepts(*p)) return true;
    }
    return false;
  }

  // Runs Bullet's exact test on the object the broad phase found `index`-th.
  void Test(const btTransform& from, const btTransform& to, const btCollisionObject& o, int index) {
    current_ = index;
    // Bullet passes on only hits nearer than the nearest so far; a tie the earlier object wins
    // must get through too.
    m_closestHitFraction = hit && index < bestIndex_ ? std::nextafter(best_, 2.0f) : best_;
    btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(&o), o.getCollisionShape(),
                                    o.getWorldTransform(), *this);
    m_closestHitFraction = best_;
  }

  bool needsCollision(btBroadphaseProxy*) const override { return true; }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderProxy* cp = BulletScene::Resolve(r.m_collisionObject, child);
    const bool better = r.m_hitFraction < best_ || (hit && r.m_hitFraction == best_ && current_ < bestIndex_);
    if (!cp || !Accepts(*cp) || !better) return m_closestHitFraction;
    best_ = m_closestHitFraction = r.m_hitFraction;
    bestIndex_ = current_;
    m_collisionObject = r.m_collisionObject;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hit = cp;
    return r.m_hitFraction;
  }

  btScalar best() const { return best_; }

  ColliderProxy* hit = nullptr;
  btVector3 normal{0, 0, 0};

 private:
  bool Accepts(const ColliderProxy& cp) const { return BulletScene::RayAccepts(cp, mask_, hitTriggers_); }

  // Whether every point of the shape, as Bullet's exact test sees it (a box with its corners, a
  // capsule or sphere grown by its radius), lies behind the ray's start. Every point of the shapes'
  // difference then leans against the ray, so the test never moves along it and reports no hit;
  // the room left covers the test's rounding at course coordinates.
  bool Behind(const Core& shape) const {
    const btVector3& r = ray_dir_;
    btScalar ahead = 0;
    switch (shape.kind) {
      case Core::Kind::Point: ahead = shape.a.dot(r); break;
      case Core::Kind::Segment: ahead = std::max(shape.a.dot(r), shape.b.dot(r)); break;
      case Core::Kind::Box: {
        const btMatrix3x3& basis = shape.frame.getBasis();
        ahead = shape.frame.getOrigin().dot(r);
        for (int i = 0; i < 3; ++i)
          ahead += (shape.half[i] + shape.radius) * std::abs(basis.getColumn(i).dot(r));
        break;
      }
    }
    if (shape.kind != Core::Kind::Box) ahead += shape.radius;
    return ahead < start_ - kBehindRoom;
  }

  Core origin_, ray_;
  btVector3 ray_dir_{0, 0, 0};
  btScalar start_ = 0;
  double reach_;
  int mask_;
  bool hitTriggers_;
  btScalar best_ = 1;  // the nearest hit's fraction (1: none)
  int bestIndex_ = -1;
  int current_ = -1;
};

}  // namespace

bool BulletScene::RayAccepts(const ColliderProxy& cp, int layerMask, bool hitTriggers) {
  const Collider& c = *cp.owner;
  if (cp.mode == ColliderProxy::Mode::None || !c.alive() || !c.enabled()) return false;
  const GameObject& g = c.gameObject();
  if (g.layer < 0 || g.layer >= Physics::kLayerCount || !((layerMask >> g.layer) & 1)) return false;
  if (cp.trigger && !hitTriggers) return false;
  return g.live() && g.activeInHierarchy();
}

bool BulletScene::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* out, float maxDistance,
                          int layerMask, QueryTriggerInteraction triggers) {
  QueryRay ray;
  if (!ray.Set(origin, direction, maxDistance, triggers)) return false;
  const auto& [dir, reach, hitTriggers, from, to] = ray;
  ClosestAccepted cb(from, to, reach, layerMask, hitTriggers);
  // The finds that need the exact test, numbered in the order found.
  rayCandidates_.clear();
  int found = 0;
  ForEachRayFind(from, to, [&](const btCollisionObject& o) {
    double nearest = 0;
    if (cb.Consider(o, nearest)) rayCandidates_.push_back({nearest, found, &o});
    ++found;
  });
  std::sort(rayCandidates_.begin(), rayCandidates_.end(), [](const RayCandidate& a, const RayCandidate& b) {
    return a.nearest < b.nearest || (a.nearest == b.nearest && a.found < b.found);
  });
  const btTransform fromFrame(btMatrix3x3::getIdentity(), from), toFrame(btMatrix3x3::getIdentity(), to);
  for (const RayCandidate& c : rayCandidates_) {
    if (c.nearest >= cb.best()) break;  // nothing from here on can come nearer
    cb.Test(fromFrame, toFrame, *c.object, c.found);
  }
  if (!cb.hit) return false;
  if (out) FillHit(*out, *cb.hit, origin, dir, cb.best() * reach, cb.normal);
  return true;
}

}  // namespace sd::physics_detail
