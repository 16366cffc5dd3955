#include "engine/core/Math.h"

namespace sd::math {

Quaternion Euler(const Vector3& d) {
  const Quaternion qx = glm::angleAxis(d.x * kDeg2Rad, Vector3(1, 0, 0));
  const Quaternion qy = glm::angleAxis(d.y * kDeg2Rad, Vector3(0, 1, 0));
  const Quaternion qz = glm::angleAxis(d.z * kDeg2Rad, Vector3(0, 0, 1));
  return qy * qx * qz;
}

namespace {
float Wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // A tiny negative such as -1e-9 plus 360 rounds to exactly 360 as a float, so it is brought back
  // to 0 here.
  if (a >= 360.0f) a -= 360.0f;
  return a;
}
}  // namespace

Vector3 EulerAngles(const Quaternion& q) {
  // Rotation matrix of q = Ry * Rx * Rz; recover x from m[2][1] (row 1, column 2).
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm is column-major: m[col][row].
  const float sx = -m[2][1];
  float x, y, z;
  if (std::fabs(sx) < 0.99999f) {
    x = std::asin(std::clamp(sx, -1.0f, 1.0f));
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Near x = ±90 degrees, y and z turn about the same axis and only their combination can be
    // recovered, so z becomes 0 and y carries all of it.
    x = sx > 0 ? 1.5707963f : -1.5707963f;
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  const float len = glm::length(axis);
  if (len < 1e-8f) return Quaternion(1, 0, 0, 0);
  return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quaternion LookRotation(const Vector3& forwardIn, const Vector3& upIn) {
  const float len = glm::length(forwardIn);
  if (len < 1e-8f) return Quaternion(1, 0, 0, 0);
  const Vector3 f = forwardIn / len;
  Vector3 r = glm::cross(upIn, f);
  if (glm::length(r) < 1e-6f) {
    // Looking straight along up: pick any perpendicular right vector.
    r = glm::cross(std::fabs(f.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 0, 1), f);
  }
  r = glm::normalize(r);
  // Already unit length, because f and r are perpendicular unit vectors.
  const Vector3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
  const Vector3 d = target - current;
  const float dist = glm::length(d);
  if (dist <= maxDelta || dist < 1e-9f) return target;
  return current + d / dist * maxDelta;
}

void BoxThrough(const glm::mat4& m, const Vector3& lo, const Vector3& hi, Vector3& outLo, Vector3& outHi) {
  // Each corner as the matrix takes it, (x·c0 + y·c1) + (z·c2 + c3), in the very order of the
  // matrix-times-point product with w = 1, so every corner comes out bit for bit the same; the
  // six products are shared by the corners rather than made eight times over. In fours, as the
  // product itself works (the fourth lane is not used).
  const glm::vec4 xs[2] = {m[0] * lo.x, m[0] * hi.x};
  const glm::vec4 ys[2] = {m[1] * lo.y, m[1] * hi.y};
  const glm::vec4 zs[2] = {m[2] * lo.z + m[3], m[2] * hi.z + m[3]};
  glm::vec4 low(1e9f), high(-1e9f);
  for (int k = 0; k < 8; ++k) {
    const glm::vec4 p = (xs[k & 1] + ys[(k >> 1) & 1]) + zs[(k >> 2) & 1];
    low = glm::min(low, p);
    high = glm::max(high, p);
  }
  outLo = Vector3(low);
  outHi = Vector3(high);
}

}  // namespace sd::math
