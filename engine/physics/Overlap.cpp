#include "engine/physics/Overlap.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/physics/Double3.h"

namespace sd::physics_detail {

namespace {

double PointBox2(const Double3& p, const Double3& h) {
  double s = 0;
  for (int i = 0; i < 3; ++i) {
    const double e = p[i] < -h[i] ? p[i] + h[i] : p[i] > h[i] ? p[i] - h[i] : 0;
    s += e * e;
  }
  return s;
}

// Squared distance from the segment p + t d (t in 0..1) to the box [-h, h]: a convex function of t,
// quadratic between the values of t where the segment crosses a face plane, so the least value
// of each piece (at its vertex or an end) gives the least overall.
double SegmentBox2(const Double3& p, const Double3& d, const Double3& h) {
  // Along one of the box's axes, from beyond a face and heading away (a runner's capsule upright
  // over a floor): the start is nearest. The pieces below would come to its distance to the bit, as
  // the one piece there is ends at t = 0 and sums the same squares in the same order.
  int along = -1, moving = 0;
  for (int i = 0; i < 3; ++i)
    if (d[i] != 0) {
      along = i;
      ++moving;
    }
  if (moving == 1 && ((p[along] > h[along] && d[along] > 0) || (p[along] < -h[along] && d[along] < 0)))
    return PointBox2(p, h);
  std::array<double, 8> cuts{};
  int n = 0;
  cuts[n++] = 0;
  cuts[n++] = 1;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0) continue;
    for (double bound : {-h[i], h[i]}) {
      const double t = (bound - p[i]) / d[i];
      if (t > 0 && t < 1) cuts[n++] = t;
    }
  }
  for (int i = 1; i < n; ++i)  // at most eight: an insertion sort
    for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
  double best = INFINITY;
  for (int k = 0; k + 1 < n; ++k) {
    const double t0 = cuts[k], t1 = cuts[k + 1];
    const double mid = 0.5 * (t0 + t1);
    // On this piece each axis lies below, inside or above the box throughout.
    double a = 0, b = 0, c = 0;
    for (int i = 0; i < 3; ++i) {
      const double at = p[i] + mid * d[i];
      double bound;
      if (at < -h[i])
        bound = -h[i];
      else if (at > h[i])
        bound = h[i];
      else
        continue;
      const double off = p[i] - bound;  // (off + t d)^2
      a += d[i] * d[i];
      b += 2 * off * d[i];
      c += off * off;
    }
    double t = a > 0 ? std::clamp(-b / (2 * a), t0, t1) : t0;
    best = std::min(best, (a * t + b) * t + c);
  }
  return std::max(best, 0.0);
}

double PointSegment2(const Double3& p, const Double3& a, const Double3& b) {
  const Double3 ab = b - a;
  const double len2 = Dot(ab, ab);
  const double t = len2 > 0 ? std::clamp(Dot(p - a, ab) / len2, 0.0, 1.0) : 0;
  const Double3 e = p - (a + ab * t);
  return Dot(e, e);
}

// Closest points of two segments (the usual clamped solution).
double SegmentSegment2(const Double3& p1, const Double3& q1, const Double3& p2, const Double3& q2) {
  const Double3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const double a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
  double s = 0, t = 0;
  if (a <= 0 && e <= 0) {
    const Double3 w = p1 - p2;
    return Dot(w, w);
  }
  if (a <= 0) {
    t = std::clamp(f / e, 0.0, 1.0);
  } else {
    const double c = Dot(d1, r);
    if (e <= 0) {
      s = std::clamp(-c / a, 0.0, 1.0);
    } else {
      const double b = Dot(d1, d2), denom = a * e - b * b;
      s = denom > 0 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0, 1.0);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0, 1.0);
      }
    }
  }
  const Double3 w = (p1 + d1 * s) - (p2 + d2 * t);
  return Dot(w, w);
}

// A world point in the box's frame.
Double3 InBox(const Core& box, const btVector3& p) { return Of(box.frame.invXform(p)); }

}  // namespace

// Writes only the fields its kind uses, so the others keep what `out` held before. An unsupported
// shape leaves `out` untouched.
bool CoreOf(const btCollisionShape& shape, const btTransform& world, Core& out) {
  switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
      const auto& s = static_cast<const btSphereShape&>(shape);
      out.kind = Core::Kind::Point;
      out.a = world.getOrigin();
      out.radius = s.getRadius();
      return true;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& c = static_cast<const btCapsuleShape&>(shape);
      btVector3 axis(0, 0, 0);
      // The half height reaches the centres of the end caps, not their tips; the radius covers the
      // rest.
      axis[c.getUpAxis()] = c.getHalfHeight();
      out.kind = Core::Kind::Segment;
      out.a = world * -axis;
      out.b = world * axis;
      out.radius = c.getRadius();
      return true;
    }
    case BOX_SHAPE_PROXYTYPE: {
      const auto& b = static_cast<const btBoxShape&>(shape);
      out.kind = Core::Kind::Box;
      out.frame = world;
      out.half = b.getHalfExtentsWithoutMargin();
      out.radius = b.getMargin();
      return true;
    }
    default: return false;
  }
}

bool SignedDistance(const Core& x, const Core& y, double& distance) {
  using K = Core::Kind;
  const Core* p = &x;
  const Core* q = &y;
  if (p->kind == K::Box) std::swap(p, q);  // a box, if any, second
  if (p->kind == K::Box) return false;
  double d2 = 0;
  if (q->kind == K::Box) {
    const Double3 h = Of(q->half);
    if (p->kind == K::Point) {
      d2 = PointBox2(InBox(*q, p->a), h);
    } else {
      const Double3 a = InBox(*q, p->a);
      d2 = SegmentBox2(a, InBox(*q, p->b) - a, h);
    }
  } else if (p->kind == K::Point && q->kind == K::Point) {
    const Double3 e = Of(p->a) - Of(q->a);
    d2 = Dot(e, e);
  } else if (p->kind == K::Point || q->kind == K::Point) {
    if (p->kind != K::Point) std::swap(p, q);
    d2 = PointSegment2(Of(p->a), Of(q->a), Of(q->b));
  } else {
    d2 = SegmentSegment2(Of(p->a), Of(p->b), Of(q->a), Of(q->b));
  }
  distance = std::sqrt(d2) - static_cast<double>(x.radius) - static_cast<double>(y.radius);
  return true;
}

}  // namespace sd::physics_detail
