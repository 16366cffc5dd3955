#pragma once
// Vector and rotation types shared by the engine and the game.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace sd {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Quaternion = glm::quat;

// Linear colour with alpha, components 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
  static Color white() { return {1, 1, 1, 1}; }
  static Color black() { return {0, 0, 0, 1}; }
  static Color clear() { return {0, 0, 0, 0}; }
};

namespace math {
inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

inline Vector3 forward() { return {0, 0, 1}; }
inline Vector3 up() { return {0, 1, 0}; }
inline Vector3 right() { return {1, 0, 0}; }

// Rotation from Euler angles in degrees, applied z, then x, then y (the usual left-handed
// game-engine convention: yaw about y is outermost).
Quaternion Euler(const Vector3& degrees);
// Inverse of Euler: angles in degrees, each in [0, 360).
Vector3 EulerAngles(const Quaternion& q);
// Rotation of `degrees` about `axis`.
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = {0, 1, 0});

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
inline float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
// The box round the eight corners of the box `lo` to `hi` taken through `m`.
void BoxThrough(const glm::mat4& m, const Vector3& lo, const Vector3& hi, Vector3& outLo, Vector3& outHi);

// Bit for bit: two values that compare equal but differ in their bits (a zero's sign) differ here.
// For vectors, quaternions and matrices of floats, which have no padding.
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;  // NOLINT(bugprone-suspicious-memory-comparison)
}
}  // namespace math

}  // namespace sd
