#pragma once
// A transform's position in the world, kept with the world version it was read at: while nothing
// on its way to the root has changed, it is given again without a walk through the parents'
// matrices. For a behaviour that reads the same few points frame after frame (the ends of a
// hazard's track, a course's start and finish).
#include <cstdint>

#include "engine/core/Transform.h"

namespace sd {

class CachedPosition {
 public:
  Vector3 Of(const Transform& t) {
    const std::uint64_t version = t.worldVersion();
    if (&t != of_ || version != version_) {
      at_ = t.position();
      of_ = &t;
      version_ = version;
    }
    return at_;
  }

 private:
  const Transform* of_ = nullptr;
  std::uint64_t version_ = 0;
  Vector3 at_{0, 0, 0};
};

}  // namespace sd
