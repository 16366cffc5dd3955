// Finger policies for the simulator's --bot flag.
#include <array>

#include "apps/common/Extensions.h"
#include "apps/common/play/HazardWatch.h"
#include "engine/core/Engine.h"
#include "engine/spline/SplineFollower.h"
#include "game/race/gamemanager.h"
#include "game/runners/playerScript.h"

namespace sd::sim {
namespace {

// Holds the finger down all the time.
class HoldBot : public Bot {
 public:
  bool FingerDown() override { return true; }
};

// The body the hazards must miss: a capsule of radius 0.35 standing on the runner's feet, two high.
constexpr float kBodyRadius = 0.35f, kBodyHeight = 2.0f;
// Kept between the body and a hazard: the prediction is only a guess.
constexpr float kMargin = 0.2f;
// How far ahead the bot looks, and in what steps; how far away it looks out for hazards.
constexpr float kHorizon = 0.8f, kStep = 0.05f, kSight = 16;
constexpr size_t kAheadRoom = 32;  // more than the steps of the horizon

// The moments the bot looks at, 0 to kHorizon in steps of kStep (added up step by step).
struct Moments {
  std::array<float, kAheadRoom> t{};
  size_t count = 0;
};
const Moments& TheMoments() {
  static const Moments m = [] {
    Moments out;
    for (float t = 0; t <= kHorizon + 1e-4f && out.count < kAheadRoom; t += kStep) out.t[out.count++] = t;
    return out;
  }();
  return m;
}
// Seconds of waiting after which the bot holds on whatever it foresees.
constexpr double kPatience = 4;

// The body's three points, above the feet.
constexpr float kBodyPoints[] = {kBodyRadius, kBodyHeight / 2, kBodyHeight - kBodyRadius};

// `inverse` is the inverse of the volume's rotation.
bool Touches(const SeenHazard& h, const Quaternion& inverse, const Vector3& centre, const Vector3& feet) {
  for (float y : kBodyPoints) {
    const Vector3 point = feet + Vector3(0, y, 0);
    if (h.sphere) {
      if (glm::length(point - centre) < h.half.x + kBodyRadius + kMargin) return true;
      continue;
    }
    // The point in the box's own axes, its distance to the box.
    const Vector3 local = inverse * (point - centre);
    const Vector3 outside = glm::max(glm::abs(local) - h.half, Vector3(0));
    if (glm::length(outside) < kBodyRadius + kMargin) return true;
  }
  return false;
}

// Whether the volume is too far from the body for Touches to find anything, whatever its turn:
// every point of the body lies within kBodyHeight / 2 - kBodyRadius of its middle, and every
// point of the volume within the length of its half extents of its centre (with room to spare
// for rounding).
bool Clear(const SeenHazard& h, const Vector3& centre, const Vector3& feet) {
  const float reach = glm::length(h.half) + kBodyRadius + kMargin + (kBodyHeight / 2 - kBodyRadius) + 0.05f;
  const Vector3 middle = feet + Vector3(0, kBodyHeight / 2, 0);
  return glm::length(middle - centre) > reach * 1.001f;
}

// A skilled player: holds unless holding on would run the runner into a hazard volume within the
// next moment while letting go would not; when both would end in a hit, it takes the later one.
// Hazards are foreseen from how they moved and turned over the last frames; the runner's way
// ahead is its course path at its follow speed. It keeps holding on treadmills (letting go there
// throws the runner back). Ducking in a crouch zone does not take the runner out of a bar's way,
// so there it waits for the bars like everywhere else.
class SmartBot : public Bot {
 public:
  bool FingerDown() override {
    playerScript* p = playerScript::Instacne.get();
    if (!p) return true;
    if (p != player_.get()) {
      // A new scene: the hazards seen belong to objects that are gone.
      player_ = p;
      hazards_.Forget();
      waitingSince_ = Time::time();
    }
    const double now = Time::time();
    const float dt = static_cast<float>(now - lastTime_);
    lastTime_ = now;
    if (p->onTreadmill()) return true;
    const auto* follower = p->GetComponent<SplineFollower>();
    const SplinePath* path = follower && follower->enabled() ? follower->spline.get() : nullptr;

    // Where the runner will stand if it holds on: along its path at its follow speed, worked out
    // for a moment only once a hazard comes near enough then to matter.
    const Vector3 here = p->transform().position();
    const Moments& moments = TheMoments();
    size_t known = 0;
    auto ahead = [&](size_t k) -> const Vector3& {
      for (; known <= k; ++known) {
        const float t = moments.t[known];
        if (!path || path->length() <= 0) {
          ahead_[known] = here + p->transform().forward() * (10.0f * t);
          continue;
        }
        const double percent = follower->clampedPercent() + follower->followSpeed * t / path->length();
        Vector3 point, dir;
        path->EvaluatePointAndDirection(percent, point, dir);
        dir.y = 0;
        dir = glm::length(dir) > 1e-4f ? glm::normalize(dir) : math::forward();
        const Vector3 right(dir.z, 0, -dir.x);
        const Vector2 offset = follower->motion().offset;
        ahead_[known] = point + right * offset.x + Vector3(0, offset.y, 0);
      }
      return ahead_[k];
    };

    float runHit = 1e9f, stopHit = 1e9f;
    for (const SeenHazard& s : hazards_.Look(here, kSight, dt)) {
      for (size_t k = 0; k < moments.count; ++k) {
        const float time = static_cast<float>(k) * kStep;
        if (time >= runHit && time >= stopHit) break;
        const Vector3 centre = HazardWatch::CentreAt(s, time);
        const bool run = time < runHit && !Clear(s, centre, ahead(k));
        const bool stop = time < stopHit && !Clear(s, centre, here);
        if (!run && !stop) continue;
        const Quaternion inverse = glm::inverse(HazardWatch::RotationAt(s, time));
        if (run && Touches(s, inverse, centre, ahead(k))) runHit = time;
        if (stop && Touches(s, inverse, centre, here)) stopHit = time;
      }
    }
    // Hold on when that is safe for the moment ahead, or at least no worse than waiting; a player
    // kept waiting this long by what looks like danger tries anyway.
    const bool hold = runHit >= stopHit || now - waitingSince_ > kPatience;
    if (hold) waitingSince_ = now;
    return hold;
  }

 private:
  HazardWatch hazards_;
  std::array<Vector3, kAheadRoom> ahead_;
  Ref<playerScript> player_;
  double lastTime_ = 0;
  double waitingSince_ = 0;
};

const RegisterBot hold("hold", [] { return std::make_unique<HoldBot>(); });
const RegisterBot smart("smart", [] { return std::make_unique<SmartBot>(); });

}  // namespace
}  // namespace sd::sim
