#pragma once
// A turn about the vertical axis, as math::Euler({0, degrees, 0}) makes it, kept for the next
// call with the same angle: a spinning hazard turns by the same angle frame after frame.
#include <cstdint>
#include <cstring>

#include "engine/core/Math.h"

class YawCache {
 public:
  const sd::Quaternion& Yaw(float degrees) {
    // The very same angle, down to the sign of a zero, gives the very same rotation.
    std::uint32_t bits;  // the web's standard library has no std::bit_cast
    std::memcpy(&bits, &degrees, sizeof bits);
    if (!made_ || bits != bits_) {
      turn_ = sd::math::Euler({0, degrees, 0});
      bits_ = bits;
      made_ = true;
    }
    return turn_;
  }

 private:
  sd::Quaternion turn_{1, 0, 0, 0};
  std::uint32_t bits_ = 0;
  bool made_ = false;
};
