/*
 * Builds shapes as small closures that answer whether a point lies inside, and paints that turn
 * such an answer into a colour. Each closure owns copies of its parameters, so shapes can be
 * nested with Any and Minus and kept after their makers return.
 */
#include "engine/ui/SpriteShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sd::shapes {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Even-odd rule: each edge crossed by a ray towards +x flips the answer. An empty polygon contains
// nothing.
bool InPolygon(const std::vector<Vector2>& poly, Vector2 p) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vector2 a = poly[i], b = poly[j];
    // The first test skips horizontal edges, so the division by b.y - a.y never meets zero.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

}  // namespace

Paint Fill(Inside in, Color c) {
  return [in = std::move(in), c](Vector2 p) { return in(p) ? c : Color::clear(); };
}

Inside Polygon(std::vector<Vector2> poly) {
  return [poly = std::move(poly)](Vector2 p) { return InPolygon(poly, p); };
}
Inside Disc(Vector2 c, float r) {
  return [c, r](Vector2 p) { return glm::length(p - c) <= r; };
}
Inside Box(Vector2 lo, Vector2 hi) {
  return [lo, hi](Vector2 p) { return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y; };
}
Inside RoundBox(Vector2 lo, Vector2 hi, float r) {
  return [lo, hi, r](Vector2 p) {
    // q is the nearest point of the box shrunk by r. For the unit box and r = 0.25, (0, 0) gives
    // (0.25, 0.25), 0.35 away and so outside. r may be at most half the shorter side.
    const Vector2 q = glm::clamp(p, lo + r, hi - r);
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && glm::length(p - q) <= r;
  };
}
Inside Ring(Vector2 c, float r0, float r1) {
  return [c, r0, r1](Vector2 p) {
    const float d = glm::length(p - c);
    return d >= r0 && d <= r1;
  };
}
Inside Bar(Vector2 a, Vector2 b, float halfWidth) {
  return [a, b, halfWidth](Vector2 p) {
    const Vector2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t)) <= halfWidth;
  };
}
Inside Arc(Vector2 c, float r0, float r1, float fromDeg, float toDeg) {
  return [c, r0, r1, fromDeg, toDeg](Vector2 p) {
    const Vector2 d = p - c;
    const float r = glm::length(d);
    float a = std::atan2(d.y, d.x) * math::kRad2Deg;
    // atan2 gives -180..180; this moves it to 0..360. An arc crossing +x needs two arcs joined by
    // Any.
    if (a < 0) a += 360;
    return r >= r0 && r <= r1 && a >= fromDeg && a <= toDeg;
  };
}
Inside Any(std::vector<Inside> parts) {
  return [parts = std::move(parts)](Vector2 p) {
    for (const Inside& s : parts)
      if (s(p)) return true;
    return false;
  };
}
Inside Minus(Inside a, Inside b) {
  return [a = std::move(a), b = std::move(b)](Vector2 p) { return a(p) && !b(p); };
}

std::vector<Vector2> Star(Vector2 c, float outer, float inner, int points) {
  std::vector<Vector2> v;
  for (int i = 0; i < points * 2; ++i) {
    // Five points make ten corners 36 degrees apart.
    const float a = kPi / 2 + static_cast<float>(i) * kPi / static_cast<float>(points);
    const float r = i % 2 == 0 ? outer : inner;
    v.push_back(c + Vector2(std::cos(a), std::sin(a)) * r);
  }
  return v;
}

}  // namespace sd::shapes
