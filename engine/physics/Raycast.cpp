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
  bool Accepts(const ColliderProxy& cp) const {
    const Collider& c = *cp.owner;
    if (cp.mode == ColliderProxy::Mode::None || !c.alive() || !c.enabled()) return false;
    const GameObject& g = c.gameObject();
    if (g.layer < 0 || g.layer >= Physics::kLayerCount || !((mask_ >> g.layer) & 1)) return false;
    if (cp.trigger && !hitTriggers_) return false;
    return g.live() && g.activeInHierarchy();
  }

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

// The broad phase's finds that need the exact test, in the order it finds them (set up as
// Bullet's own ray test sets up its callback).
class Gather final : public btBroadphaseRayCallback {
 public:
  Gather(const btVector3& from, const btVector3& to, const ClosestAccepted& cb,
         std::vector<RayCandidate>& out)
      : cb_(cb), out_(out) {
    btVector3 dir = to - from;
    dir.normalize();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(to - from);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // A static collider whose broad-phase box waits is offered with its own box (Offer).
    if (o->getUserIndex() == kColliderObject && static_cast<const ColliderProxy*>(o->getUserPointer())->stale)
      return true;
    Offer(*o);
    return true;
  }

  void Offer(const btCollisionObject& o) {
    double nearest = 0;
    if (cb_.Consider(o, nearest)) out_.push_back({nearest, found_, &o});
    ++found_;
  }

  // The ray as the broad phase tests its boxes.
  RayBoxTest BoxTest(const btVector3& from, const btVector3& to) const {
    return {from, to, m_rayDirectionInverse, m_signs, m_lambda_max};
  }

  // Whether the ray crosses the box, as the broad phase tests its boxes.
  bool Crosses(const btVector3& lo, const btVector3& hi, const btVector3& from) const {
    const btVector3 bounds[2] = {lo, hi};
    btScalar tmin = 0;
    return btRayAabb2(from, m_rayDirectionInverse, m_signs, bounds, tmin, 0, m_lambda_max);
  }

 private:
  const ClosestAccepted& cb_;
  std::vector<RayCandidate>& out_;
  int found_ = 0;
};

}  // namespace

bool BulletScene::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* out, float maxDistance,
                          int layerMask, QueryTriggerInteraction triggers) {
  const float length = glm::length(direction);
  if (!(length > 1e-12f) || !std::isfinite(length) || !(maxDistance > 0)) return false;
  const Vector3 dir = direction / length;
  const float reach = std::min(maxDistance, kMaxRayLength);
  const bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                           (triggers == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers());
  const btVector3 from = Bt(origin), to = Bt(origin + dir * reach);
  ClosestAccepted cb(from, to, reach, layerMask, hitTriggers);
  rayCandidates_.clear();
  Gather gather(from, to, cb, rayCandidates_);
  // The walk's stack holds at most one node a level of the tree: room for far deeper trees than a
  // course makes, so that it never grows during a race.
  thread_local std::vector<const btDbvtNode*> walk;
  if (walk.capacity() == 0) walk.reserve(256);
  WalkRay(*broadphase_, gather.BoxTest(from, to), walk,
          [&](const btBroadphaseProxy* p) { gather.process(p); });
  // The static colliders whose broad-phase boxes wait, by their boxes now (widened past the broad
  // phase's own margin, so that none the broad phase would have offered is missed).
  const btVector3 widen(0.1f, 0.1f, 0.1f);
  // A widened box the ray crosses meets the ray's own box widened further (far past the
  // rounding of the exact test and the widening): a cheaper test first, on the box as it is.
  btVector3 rayLo = from, rayHi = from;
  rayLo.setMin(to);
  rayHi.setMax(to);
  rayLo -= 3 * widen;
  rayHi += 3 * widen;
  auto crosses = [&](const btVector3& lo, const btVector3& hi) {
    return !(lo.x() > rayHi.x() || hi.x() < rayLo.x() || lo.z() > rayHi.z() || hi.z() < rayLo.z() ||
             lo.y() > rayHi.y() || hi.y() < rayLo.y()) &&
           gather.Crosses(lo - widen, hi + widen, from);
  };
  for (ColliderProxy* cp : stale_) {
    if (cp->pending) {  // its pose is made once the ray could meet it
      if (!crosses(cp->reachLo, cp->reachHi)) continue;
      Place(*cp);
    }
    if (crosses(cp->lo, cp->hi)) gather.Offer(*cp->object);
  }
  std::sort(rayCandidates_.begin(), rayCandidates_.end(), [](const RayCandidate& a, const RayCandidate& b) {
    return a.nearest < b.nearest || (a.nearest == b.nearest && a.found < b.found);
  });
  const btTransform fromFrame(btMatrix3x3::getIdentity(), from), toFrame(btMatrix3x3::getIdentity(), to);
  for (const RayCandidate& c : rayCandidates_) {
    if (c.nearest >= cb.best()) break;  // nothing from here on can come nearer
    cb.Test(fromFrame, toFrame, *c.object, c.found);
  }
  if (!cb.hit) return false;
  if (out) {
    Collider& c = *cb.hit->owner;
    out->distance = cb.best() * reach;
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
