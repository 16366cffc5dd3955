// Ray casts for what is only drawn.
//
// The same colliders as Raycast are looked at, found the same way (the broad phase, then the
// static colliders whose broad-phase boxes wait) and kept or left out by the same filters. Boxes,
// spheres and capsules are then met exactly, in double precision, instead of by Bullet's test,
// which walks towards a shape and stops once within 0.01 of it. That test also meets a shape the
// ray only passes within 0.01 of, and so does this one: a shape the ray enters is met at its
// surface, one it grazes where it first comes that close. The point found lies within 0.01 of
// Raycast's across the surface met. Any other shape goes to Bullet's own test.
#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/BulletScene.h"
#include "engine/physics/Double3.h"
#include "engine/physics/RayWalk.h"

namespace sd::physics_detail {

namespace {

// Where a ray enters a shape: distance along the unit direction and the outward normal there.
struct Entry {
  double distance = 0;
  Double3 normal;
};

// Raycast's test counts a shape as met once the ray comes this close to it (and a ray that starts
// this close meets nothing). A ray that enters a shape is met at its surface here; one that only
// grazes it, passing within this distance, where it first comes that close.
constexpr double kReach = 0.01;

// The ray o + t d (t >= 0), starting outside, into the box [-h, h] in the box's own frame.
bool EnterBox(const Double3& o, const Double3& d, const Double3& h, Entry& out) {
  double enter = -INFINITY, leave = INFINITY;
  int axis = -1;
  double side = 0;
  for (int i = 0; i < 3; ++i) {
    const double oi = o[i], di = d[i], hi = h[i];
    if (di == 0) {
      if (std::fabs(oi) > hi) return false;  // runs beside the slab
      continue;
    }
    double t0 = (-hi - oi) / di, t1 = (hi - oi) / di;
    double s = -1;  // the face the ray comes in through
    if (t0 > t1) {
      std::swap(t0, t1);
      s = 1;
    }
    if (t0 > enter) {
      enter = t0;
      axis = i;
      side = s;
    }
    leave = std::min(leave, t1);
  }
  if (axis < 0 || enter > leave || enter < 0) return false;
  out.distance = enter;
  out.normal = {axis == 0 ? side : 0, axis == 1 ? side : 0, axis == 2 ? side : 0};
  return true;
}

// The ray, starting outside, into the ball of radius r round c.
bool EnterBall(const Double3& o, const Double3& d, const Double3& c, double r, Entry& out) {
  const Double3 m = o - c;
  const double b = Dot(m, d), k = Dot(m, m) - r * r;
  if (b >= 0) return false;  // heading away
  const double disc = b * b - k;
  if (disc < 0) return false;
  out.distance = std::max(-b - std::sqrt(disc), 0.0);
  out.normal = (m + d * out.distance) * (1 / r);
  return true;
}

// Squared distance from p to the segment a to b.
double PointSegment2(const Double3& p, const Double3& a, const Double3& b) {
  const Double3 ab = b - a, ap = p - a;
  const double len2 = Dot(ab, ab);
  const Double3 off = ap - ab * (len2 > 0 ? std::clamp(Dot(ap, ab) / len2, 0.0, 1.0) : 0.0);
  return Dot(off, off);
}

// The ray, starting outside, into the capsule round the segment a to b, radius r: the first of
// its side and its two end balls.
bool EnterCapsule(const Double3& o, const Double3& d, const Double3& a, const Double3& b, double r,
                  Entry& out) {
  bool found = false;
  auto take = [&](const Entry& e) {
    if (!found || e.distance < out.distance) out = e;
    found = true;
  };
  const Double3 ab = b - a, ao = o - a;
  const double len2 = Dot(ab, ab);
  if (len2 > 0) {
    // The side: the ray's distance from the axis, for points between the two ends.
    const double dab = Dot(d, ab), aoab = Dot(ao, ab);
    const Double3 dPerp = d - ab * (dab / len2), oPerp = ao - ab * (aoab / len2);
    const double qa = Dot(dPerp, dPerp), qb = Dot(oPerp, dPerp), qc = Dot(oPerp, oPerp) - r * r;
    const double disc = qb * qb - qa * qc;
    if (qa > 0 && disc >= 0) {
      const double t = (-qb - std::sqrt(disc)) / qa;
      const double s = (aoab + t * dab) / len2;
      if (t >= 0 && s >= 0 && s <= 1) take({t, (oPerp + dPerp * t) * (1 / r)});
    }
  }
  Entry e;
  if (EnterBall(o, d, a, r, e)) take(e);
  if (len2 > 0 && EnterBall(o, d, b, r, e)) take(e);
  return found;
}

// Ray against a box [-h, h] in its own frame, within Raycast's reach.
bool MeetBox(const Double3& o, const Double3& d, const Double3& h, Entry& out) {
  double outside2 = 0;
  for (int i = 0; i < 3; ++i) {
    const double e = std::max(std::fabs(o[i]) - h[i], 0.0);
    outside2 += e * e;
  }
  if (outside2 <= kReach * kReach) return false;
  if (EnterBox(o, d, h, out)) return true;
  // Grazing: into the box grown by kReach all round (rounded at its edges and corners), held in
  // the slabs of its faces and the capsules round its edges.
  Entry e;
  if (!EnterBox(o, d, {h.x + kReach, h.y + kReach, h.z + kReach}, e)) return false;
  bool found = false;
  auto take = [&](const Entry& x) {
    if (!found || x.distance < out.distance) out = x;
    found = true;
  };
  for (int i = 0; i < 3; ++i) {
    const Double3 face = {i == 0 ? h.x + kReach : h.x, i == 1 ? h.y + kReach : h.y,
                          i == 2 ? h.z + kReach : h.z};
    if (EnterBox(o, d, face, e)) take(e);
  }
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    for (const double sj : {-1.0, 1.0})
      for (const double sk : {-1.0, 1.0}) {
        double lo[3], hi[3];
        lo[i] = -h[i];
        hi[i] = h[i];
        lo[j] = hi[j] = sj * h[j];
        lo[k] = hi[k] = sk * h[k];
        if (EnterCapsule(o, d, {lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}, kReach, e)) take(e);
      }
  }
  return found;
}

// Ray against the capsule round a to b (a ball when they are one point), within Raycast's reach.
bool MeetCapsule(const Double3& o, const Double3& d, const Double3& a, const Double3& b, double r,
                 Entry& out) {
  const double grown = r + kReach;
  if (PointSegment2(o, a, b) <= grown * grown) return false;
  return EnterCapsule(o, d, a, b, r, out) || EnterCapsule(o, d, a, b, grown, out);
}

// The ray against a convex shape placed at `world`, in world space. False also for a shape not
// met here (`known` then false).
bool MeetShape(const btCollisionShape& shape, const btTransform& world, const Double3& o, const Double3& d,
               bool& known, Entry& out) {
  known = true;
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const auto& box = static_cast<const btBoxShape&>(shape);
      const btMatrix3x3& basis = world.getBasis();
      // Into the box's frame: the basis is a rotation, its transpose the inverse.
      const Double3 rel = o - Of(world.getOrigin());
      const Double3 x = Of(basis.getColumn(0)), y = Of(basis.getColumn(1)), z = Of(basis.getColumn(2));
      Entry local;
      if (!MeetBox({Dot(rel, x), Dot(rel, y), Dot(rel, z)}, {Dot(d, x), Dot(d, y), Dot(d, z)},
                   Of(box.getHalfExtentsWithMargin()), local))
        return false;
      out.distance = local.distance;
      out.normal = x * local.normal.x + y * local.normal.y + z * local.normal.z;
      return true;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const Double3 c = Of(world.getOrigin());
      return MeetCapsule(o, d, c, c, static_cast<const btSphereShape&>(shape).getRadius(), out);
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& c = static_cast<const btCapsuleShape&>(shape);
      btVector3 axis(0, 0, 0);
      axis[c.getUpAxis()] = c.getHalfHeight();
      return MeetCapsule(o, d, Of(world * -axis), Of(world * axis), c.getRadius(), out);
    }
    default: known = false; return false;
  }
}

// The nearest hit Bullet's own test reports on one shape.
class BulletFallback final : public btCollisionWorld::RayResultCallback {
 public:
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    if (!(r.m_hitFraction < m_closestHitFraction)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hit = true;
    return r.m_hitFraction;
  }
  bool hit = false;
  btVector3 normal{0, 0, 0};
};

// The nearest accepted collider along the ray among those offered, in the order offered; a tie
// goes to the one offered first, as in Raycast.
class Nearest final {
 public:
  Nearest(const btVector3& from, const btVector3& to, const Vector3& dir, double reach, int mask,
          bool hitTriggers)
      : from_(from),
        to_(to),
        origin_(Of(from)),
        dir_{dir.x, dir.y, dir.z},
        reach_(reach),
        mask_(mask),
        hitTriggers_(hitTriggers) {}

  void Offer(const btCollisionObject& o) {
    if (o.getUserIndex() == kColliderObject) {
      auto* cp = static_cast<ColliderProxy*>(o.getUserPointer());
      if (Accepts(*cp)) Test(*o.getCollisionShape(), o.getWorldTransform(), cp, o);
    } else if (o.getUserIndex() == kBodyObject) {
      const auto& parts = static_cast<const BodyProxy*>(o.getUserPointer())->parts;
      const btCollisionShape& shape = *o.getCollisionShape();
      if (!shape.isCompound()) {
        ColliderProxy* cp = BulletScene::Resolve(&o, -1);
        if (cp && Accepts(*cp)) Test(shape, o.getWorldTransform(), cp, o);
        return;
      }
      const auto& compound = static_cast<const btCompoundShape&>(shape);
      for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        ColliderProxy* cp = i < static_cast<int>(parts.size()) ? parts[static_cast<size_t>(i)] : nullptr;
        if (cp && Accepts(*cp))
          Test(*compound.getChildShape(i), o.getWorldTransform() * compound.getChildTransform(i), cp, o);
      }
    }
  }

  ColliderProxy* hit = nullptr;
  double distance = 0;
  Double3 normal;

 private:
  bool Accepts(const ColliderProxy& cp) const { return BulletScene::RayAccepts(cp, mask_, hitTriggers_); }

  void Test(const btCollisionShape& shape, const btTransform& world, ColliderProxy* cp,
            const btCollisionObject& o) {
    bool known = true;
    Entry e;
    if (MeetShape(shape, world, origin_, dir_, known, e)) {
      if (e.distance <= reach_ && (!hit || e.distance < distance)) {
        hit = cp;
        distance = e.distance;
        normal = e.normal;
      }
      return;
    }
    if (known) return;
    BulletFallback cb;
    cb.m_closestHitFraction = hit ? static_cast<btScalar>(distance / reach_) : btScalar(1);
    const btTransform fromFrame(btQuaternion::getIdentity(), from_),
        toFrame(btQuaternion::getIdentity(), to_);
    btCollisionWorld::rayTestSingle(fromFrame, toFrame, const_cast<btCollisionObject*>(&o), &shape, world,
                                    cb);
    const double at = static_cast<double>(cb.m_closestHitFraction) * reach_;
    if (cb.hit && (!hit || at < distance)) {
      hit = cp;
      distance = at;
      normal = Of(cb.normal.normalized());
    }
  }

  btVector3 from_, to_;
  Double3 origin_, dir_;
  double reach_;
  int mask_;
  bool hitTriggers_;
};

}  // namespace

bool BulletScene::DrawnRaycast(const Vector3& origin, const Vector3& direction, RaycastHit* out,
                               float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  QueryRay ray;
  if (!ray.Set(origin, direction, maxDistance, triggers)) return false;
  const auto& [dir, reach, hitTriggers, from, to] = ray;
  Nearest nearest(from, to, dir, reach, layerMask, hitTriggers);
  ForEachRayFind(from, to, [&](const btCollisionObject& o) { nearest.Offer(o); });
  if (!nearest.hit) return false;
  if (out) FillHit(*out, *nearest.hit, origin, dir, static_cast<float>(nearest.distance), Bt(nearest.normal));
  return true;
}

}  // namespace sd::physics_detail
