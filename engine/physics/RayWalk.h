#pragma once
// Private to the physics module: the broad phase's walk for a ray, done here instead of by
// btDbvtBroadphase::rayTest.
//
// Bullet's walk tests every node it reaches with the ray-box slab test and calls back through a
// virtual function for each leaf. This walk offers the same leaves in the same order for less:
//  - the order: the moving set, then the resting one; each depth first from its root, the second
//    child before the first (Bullet pushes both on a stack and takes the last);
//  - the leaves: each gets Bullet's own slab test with the same arguments, so it passes here
//    exactly when it does there;
//  - the nodes above: a node's box holds its children's boxes, so a leaf that passes the slab
//    test has every node above it pass too. An inner node is only passed over when its box misses
//    the ray's box widened by `pad` (far more than the slab test's rounding), which the slab test
//    would refuse as well; a node that is walked into needlessly offers nothing.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletCollisionCommon.h>

#include "engine/physics/BulletScene.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <vector>

namespace sd::physics_detail {

// Whether one axis parts two boxes for certain (as TestAabbAgainstAabb2 finds them apart).
inline bool Apart(const btVector3& lo1, const btVector3& hi1, const btVector3& lo2, const btVector3& hi2) {
#if defined(__SSE__)
  const __m128 apart = _mm_or_ps(_mm_cmplt_ps(_mm_loadu_ps(hi2.m_floats), _mm_loadu_ps(lo1.m_floats)),
                                 _mm_cmplt_ps(_mm_loadu_ps(hi1.m_floats), _mm_loadu_ps(lo2.m_floats)));
  return (_mm_movemask_ps(apart) & 7) != 0;
#else
  return hi2.x() < lo1.x() || hi1.x() < lo2.x() || hi2.y() < lo1.y() || hi1.y() < lo2.y() ||
         hi2.z() < lo1.z() || hi1.z() < lo2.z();
#endif
}

// A ray as the broad phase tests its boxes: the inverse of its unit direction, the signs of that
// and its length, as btBroadphaseRayCallback holds them.
struct RayBoxTest {
  RayBoxTest(const btVector3& rayFrom, const btVector3& rayTo, const btVector3& rayInverse,
             const unsigned raySigns[3], btScalar rayLength)
      : from(rayFrom), inverse(rayInverse), length(rayLength) {
    for (int i = 0; i < 3; ++i) signs[i] = raySigns[i];
    // The slab test's rounding grows with the coordinates and the length; this room is orders of
    // magnitude past it.
    const btScalar reach = std::max({std::abs(rayFrom.x()), std::abs(rayFrom.y()), std::abs(rayFrom.z()),
                                     std::abs(rayTo.x()), std::abs(rayTo.y()), std::abs(rayTo.z())});
    const btScalar pad = btScalar(1e-3) + btScalar(1e-4) * (reach + rayLength);
    lo = rayFrom;
    hi = rayFrom;
    lo.setMin(rayTo);
    hi.setMax(rayTo);
    lo -= btVector3(pad, pad, pad);
    hi += btVector3(pad, pad, pad);
  }

  // The ray from `rayFrom` to `rayTo`, set up as Bullet's own ray test sets up its callback.
  static RayBoxTest Between(const btVector3& rayFrom, const btVector3& rayTo) {
    btVector3 dir = rayTo - rayFrom;
    dir.normalize();
    btVector3 inverse;
    unsigned signs[3];
    for (int i = 0; i < 3; ++i) {
      inverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      signs[i] = inverse[i] < 0;
    }
    return {rayFrom, rayTo, inverse, signs, dir.dot(rayTo - rayFrom)};
  }

  // Whether the box may hold something the ray crosses: false only where Crosses is false too.
  bool Near(const btDbvtAabbMm& volume) const { return !Apart(volume.Mins(), volume.Maxs(), lo, hi); }

  // The broad phase's own test of a box.
  bool Crosses(const btDbvtAabbMm& volume) const { return Crosses(volume.Mins(), volume.Maxs()); }
  bool Crosses(const btVector3& boxLo, const btVector3& boxHi) const {
    const btVector3 bounds[2] = {boxLo, boxHi};
    btScalar tmin = 1;
    return btRayAabb2(from, inverse, signs, bounds, tmin, 0, length);
  }

  btVector3 from;
  btVector3 inverse;
  unsigned signs[3] = {0, 0, 0};
  btScalar length;
  btVector3 lo, hi;  // the ray's own box, widened
};

// Calls `offer(proxy)` for each broad-phase proxy whose box the ray crosses, in the order
// btDbvtBroadphase::rayTest would with a callback holding the same ray. `stack` is room for the
// walk, kept by the caller so that a walk needs no allocation once it has grown.
template <class Offer>
void WalkRay(const btDbvtBroadphase& broadphase, const RayBoxTest& ray, std::vector<const btDbvtNode*>& stack,
             Offer&& offer) {
  for (const btDbvt& set : broadphase.m_sets) {
    const btDbvtNode* node = set.m_root;
    if (!node || !ray.Near(node->volume)) continue;
    stack.clear();
    for (;;) {
      if (node->isinternal()) {
        // The second child's nodes come first; the first child waits unless it is out of reach.
        const btDbvtNode* first = node->childs[0];
        const btDbvtNode* second = node->childs[1];
        const bool nearFirst = ray.Near(first->volume);
        if (ray.Near(second->volume)) {
          if (nearFirst) stack.push_back(first);
          node = second;
          continue;
        }
        if (nearFirst) {
          node = first;
          continue;
        }
      } else if (ray.Crosses(node->volume)) {
        offer(static_cast<const btBroadphaseProxy*>(static_cast<const btDbvtProxy*>(node->data)));
      }
      if (stack.empty()) break;
      node = stack.back();
      stack.pop_back();
    }
  }
}

// A query's ray, as the ray queries take it.
struct QueryRay {
  Vector3 dir{0, 0, 0};  // unit
  float reach = 0;       // how far it goes
  bool hitTriggers = false;
  btVector3 from{0, 0, 0}, to{0, 0, 0};

  // False for a ray that can meet nothing: no direction, or no length.
  bool Set(const Vector3& origin, const Vector3& direction, float maxDistance,
           QueryTriggerInteraction triggers) {
    const float length = glm::length(direction);
    if (!(length > 1e-12f) || !std::isfinite(length) || !(maxDistance > 0)) return false;
    dir = direction / length;
    reach = std::min(maxDistance, kMaxRayLength);
    hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                  (triggers == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers());
    from = Bt(origin);
    to = Bt(origin + dir * reach);
    return true;
  }
};

// What a ray from `origin` along the unit `dir` tells of the collider it met `distance` along, with
// the normal there.
inline void FillHit(RaycastHit& out, const ColliderProxy& hit, const Vector3& origin, const Vector3& dir,
                    float distance, const btVector3& normal) {
  Collider& c = *hit.owner;
  out.distance = distance;
  out.point = origin + dir * distance;
  out.normal = glm::normalize(Glm(normal));
  out.collider = &c;
  out.gameObject = &c.gameObject();
  out.transform = &c.transform();
  out.rigidbody = hit.body ? hit.body->owner : nullptr;
}

template <class Offer>
void BulletScene::ForEachRayFind(const btVector3& from, const btVector3& to, Offer&& offer) {
  const RayBoxTest ray = RayBoxTest::Between(from, to);
  // The walk's stack holds at most one node a level of the tree: room for far deeper trees than a
  // course makes, so that it never grows during a race.
  thread_local std::vector<const btDbvtNode*> walk;
  if (walk.capacity() == 0) walk.reserve(256);
  WalkRay(*broadphase_, ray, walk, [&](const btBroadphaseProxy* p) {
    const auto& o = *static_cast<const btCollisionObject*>(p->m_clientObject);
    // A static collider whose broad-phase box waits is offered below, with its own box.
    if (o.getUserIndex() != kColliderObject || !static_cast<const ColliderProxy*>(o.getUserPointer())->stale)
      offer(o);
  });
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
           ray.Crosses(lo - widen, hi + widen);
  };
  for (ColliderProxy* cp : stale_) {
    if (cp->pending) {  // its pose is made once the ray could meet it
      if (!crosses(cp->reachLo, cp->reachHi)) continue;
      Place(*cp);
    }
    if (crosses(cp->lo, cp->hi)) offer(*cp->object);
  }
}

}  // namespace sd::physics_detail
