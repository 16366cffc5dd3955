// Finger policies for the simulator's --bot flag.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "apps/common/Extensions.h"
#include "apps/common/play/HazardWatch.h"
#include "apps/common/play/SmartBot.h"
#include "engine/core/CachedComponent.h"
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
constexpr size_t kAheadRoom = 32;  // more than the steps of the horizon, and bits of a 32-bit mask

// The moments the bot looks at, 0 to kHorizon in steps of kStep (added up step by step).
struct Moments {
  std::array<float, kAheadRoom> t{};
  std::array<float, kAheadRoom> steps{};  // k steps of kStep, as one product: the bounds' times
  size_t count = 0;
};
const Moments& TheMoments() {
  static const Moments m = [] {
    Moments out;
    for (float t = 0; t <= kHorizon + 1e-4f && out.count < kAheadRoom; t += kStep) out.t[out.count++] = t;
    for (size_t k = 0; k < out.count; ++k) out.steps[k] = static_cast<float>(k) * kStep;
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
    const float apart = glm::length(point - centre);
    if (h.sphere) {
      if (apart < h.half.x + kBodyRadius + kMargin) return true;
      continue;
    }
    // No nearer to the box than to a ball round its corners (with room for the turn's rounding).
    if (apart > h.corner + kBodyRadius + kMargin + 0.01f) continue;
    // The point in the box's own axes, its distance to the box.
    const Vector3 local = inverse * (point - centre);
    const Vector3 outside = glm::max(glm::abs(local) - h.half, Vector3(0));
    if (glm::length(outside) < kBodyRadius + kMargin) return true;
  }
  return false;
}

// How far from the body's middle a volume's centre must be for Touches to find nothing, whatever
// its turn: every point of the body lies within kBodyHeight / 2 - kBodyRadius of its middle, and
// every point of the volume within the length of its half extents of its centre (with room to
// spare for rounding).
float Reach(const SeenHazard& h) {
  return h.corner + kBodyRadius + kMargin + (kBodyHeight / 2 - kBodyRadius) + 0.05f;
}

// How far the body standing on `feet` has its middle from a volume's centre: further than the
// volume's reach (with room for rounding), the volume cannot touch it.
float FromMiddle(const Vector3& centre, const Vector3& feet) {
  const Vector3 middle = feet + Vector3(0, kBodyHeight / 2, 0);
  return glm::length(middle - centre);
}

// A skilled player: holds unless holding on would run the runner into a hazard volume within the
// next moment while letting go would not; when both would end in a hit, it takes the later one.
// Hazards are foreseen from how they moved and turned over the last frames; the runner's way
// ahead is its course path at its follow speed. It keeps holding on treadmills (letting go there
// throws the runner back). Ducking in a crouch zone does not take the runner out of a bar's way,
// so there it waits for the bars like everywhere else.
class SmartBot : public Bot {
 public:
  explicit SmartBot(bool everyMoment) : everyMoment_(everyMoment) {}

  bool FingerDown() override {
    playerScript* p = playerScript::Instacne.get();
    if (!p) return true;
    if (p != player_.get()) {
      // A new scene: the hazards seen belong to objects that are gone.
      player_ = p;
      follower_ = {};
      wayPath_ = nullptr;
      wayKept_ = 0;
      hazards_.Forget();
      waitingSince_ = Time::time();
    }
    const double now = Time::time();
    const float dt = static_cast<float>(now - lastTime_);
    lastTime_ = now;
    if (p->onTreadmill()) return true;
    const SplineFollower* follower = follower_.Get(p->gameObject());
    const SplinePath* path = follower && follower->enabled() ? follower->spline.get() : nullptr;

    // Where the runner will stand if it holds on: along its path at its follow speed, worked out
    // for a moment only once a hazard comes near enough then to matter.
    const Vector3 here = p->transform().position();
    const Moments& moments = TheMoments();
    const double length = path ? path->length() : 0.0;
    const double percent = follower ? follower->clampedPercent() : 0.0;
    const float speed = follower ? follower->followSpeed : 0.0f;
    const Vector2 offset = follower ? follower->motion().offset : Vector2(0);
    // The moments worked out so far, one bit each: only those a hazard comes near enough to matter
    // at are. Each moment's search of the path starts where it found that moment last frame: the
    // runner has moved on only a little since.
    std::uint32_t known = 0;
    // A point worked out on an earlier frame still holds for a moment at the same percent of the
    // same path, unmoved since, at the same offset: so it is while the runner stands waiting.
    const std::uint64_t pathVersion = path ? path->transform().worldVersion() : 0;
    if (path != wayPath_ || pathVersion != wayVersion_ || offset != wayOffset_) {
      wayPath_ = path;
      wayVersion_ = pathVersion;
      wayOffset_ = offset;
      wayKept_ = 0;
    }
    auto ahead = [&](size_t k) -> const Vector3& {
      Vector3& out = ahead_[k];
      if (known & (1u << k)) return out;
      known |= 1u << k;
      const float t = moments.t[k];
      if (!path || length <= 0) {
        wayKept_ &= ~(1u << k);
        out = here + p->transform().forward() * (10.0f * t);
        return out;
      }
      const double at = percent + speed * t / length;
      if (wayKept_ >> k & 1u && wayAt_[k] == at) return out;
      wayKept_ |= 1u << k;
      wayAt_[k] = at;
      if (offset.x == 0) {  // on the path's own line: its direction does not matter
        out = path->EvaluateNear(at, hints_[k]) + Vector3(0, offset.y, 0);
        return out;
      }
      Vector3 point, dir;
      path->EvaluatePointAndDirection(at, point, dir);
      dir.y = 0;
      dir = glm::length(dir) > 1e-4f ? glm::normalize(dir) : math::forward();
      const Vector3 right(dir.z, 0, -dir.x);
      out = point + right * offset.x + Vector3(0, offset.y, 0);
      return out;
    };
    // How far the way ahead can have gone from one of its points `time` seconds later, with room to
    // spare: the path's percent maps to its length through a dense table, and the sideways offset
    // turns with the path.
    const float wayStep = path && length > 0 ? std::fabs(speed) : 10.0f;
    const float wayRate = 1.25f * wayStep, waySide = 2 * std::fabs(offset.x);
    auto wayReach = [&](float time) { return wayRate * time + waySide + 0.5f; };
    // The same after k steps (the step times are one product each, as the bounds need them).
    auto wayAfter = [&](size_t k) { return wayReach(moments.steps[k]); };
    // Whether the way's point at moment k lies further than `reach` from `centre`, told where
    // possible without working it out: from the nearest earlier moment already worked out this
    // frame (the caller has told it from the first), or from the point kept from an earlier frame
    // for this moment, a little way back along the path. When it is, `by` is how much nearer the
    // volume may come with the way still clear, if the way is then no further from the point the
    // bound went by than the bound allows for (the point itself allows wayAfter(0)).
    auto wayClear = [&](float reach, const Vector3& centre, size_t k, float& by) {
      const Vector3 bodyUp(0, kBodyHeight / 2, 0);
      if (!(known >> k & 1u)) {
        const std::uint32_t before = known & ((1u << k) - 2);
        if (before) {
          const size_t j = static_cast<size_t>(std::bit_width(before)) - 1;
          const float gap = glm::length(ahead_[j] + bodyUp - centre) - wayAfter(k - j);
          if (gap > reach + 0.01f) {
            by = gap - reach;
            return true;
          }
        }
        if (wayKept_ >> k & 1u && path && length > 0) {
          const double at = percent + speed * moments.t[k] / length;
          if (wayAt_[k] != at) {  // else the kept point is the very one
            const float apart =
                static_cast<float>(1.25 * std::fabs(at - wayAt_[k]) * length) + waySide + 0.5f;
            const float gap = glm::length(ahead_[k] + bodyUp - centre) - apart;
            if (gap > reach + 0.01f) {
              by = gap - reach;
              return true;
            }
          }
        }
      }
      const float apart = FromMiddle(centre, ahead(k));
      by = apart - reach - wayAfter(0);
      return apart > reach;
    };

    float runHit = 1e9f, stopHit = 1e9f;
    const std::vector<SeenHazard>& seen = hazards_.Look(here, kSight, dt);
    // The body's middle where it stands and where the way starts.
    const Vector3 hereMiddle = here + Vector3(0, kBodyHeight / 2, 0);
    const Vector3 startMiddle = seen.empty() ? here : ahead(0) + Vector3(0, kBodyHeight / 2, 0);
    const float horizon = kHorizon + kStep;  // past the last moment
    if (everyMoment_) {
      for (const SeenHazard& s : seen)
        for (size_t k = 0; k < moments.count; ++k) {
          const float time = moments.steps[k];
          const Vector3 centre = HazardWatch::CentreAt(s, time);
          const Quaternion inverse = glm::inverse(HazardWatch::RotationAt(s, time));
          if (time < runHit && Touches(s, inverse, centre, ahead(k))) runHit = time;
          if (time < stopHit && Touches(s, inverse, centre, here)) stopHit = time;
        }
    } else {
      for (const SeenHazard& s : seen) {
        const float reach = Reach(s) * 1.001f;
        // A volume moves at most `moved(time)` from where it is in `time` seconds. One that stays too
        // far from the body, and from the way, whatever it does over the whole horizon is clear of
        // both at every moment; else it is clear of both up to the first moment it could be near.
        const float fast = glm::length(s.velocity), pull = 0.5f * glm::length(s.acceleration);
        auto moved = [&](float time) { return fast * time + pull * time * time + 0.01f; };
        const float fromHere = glm::length(hereMiddle - s.position);
        const float fromStart = glm::length(startMiddle - s.position);
        if (fromHere - moved(horizon) > reach + 0.01f &&
            fromStart - moved(horizon) - wayReach(horizon) > reach + 0.01f)
          continue;
        // The first moment it could be near: the bounds only grow with time, so a halving search
        // finds it.
        size_t first = 0;
        for (size_t last = moments.count; first < last;) {
          const size_t k = (first + last) / 2;
          const float most = moved(moments.steps[k]);
          if (!(fromHere - most > reach + 0.01f) || !(fromStart - most - wayAfter(k) > reach + 0.01f))
            last = k;
          else
            first = k + 1;
        }
        for (size_t k = first; k < moments.count; ++k) {
          // Past the first hit yet found the choice is made: a hit on the way no earlier than a hit
          // where the runner stands changes nothing, nor does a hit where it stands after one on the
          // way.
          const float time = moments.steps[k];
          if (time > runHit || time >= stopHit) break;
          const Vector3 centre = HazardWatch::CentreAt(s, time);
          // A volume further from the way's first point than the way can have gone by then is clear
          // of it, without the point being worked out. `runBy` and `stopBy`: how much nearer it may
          // come with the way and the body still clear.
          bool run = false;
          float runBy = 1e9f;
          if (time < runHit) {
            const float gap = glm::length(startMiddle - centre) - wayAfter(k);
            if (gap <= reach + 1e-3f)
              run = !wayClear(reach, centre, k, runBy);
            else
              runBy = gap - reach;
          }
          const float fromBody = glm::length(hereMiddle - centre);
          const bool stop = !(fromBody > reach);
          if (run || stop) {
            const Quaternion inverse = glm::inverse(HazardWatch::RotationAt(s, time));
            if (run && Touches(s, inverse, centre, ahead(k))) runHit = time;
            if (stop && Touches(s, inverse, centre, here)) stopHit = time;
            continue;
          }
          // Clear of both now: so it stays at the next moments, as long as the volume and the way
          // cannot have closed those gaps by then (with room for rounding).
          const float stopBy = fromBody - reach;
          for (; k + 1 < moments.count; ++k) {
            const float later = moments.steps[k + 1];
            const float closes = fast * (later - time) + pull * (later * later - time * time);
            if (!(stopBy - closes > 0.02f) || !(runBy - closes - wayRate * (later - time) > 0.02f)) break;
          }
        }
      }
    }
    // Hold on when that is safe for the moment ahead, or at least no worse than waiting; a player
    // kept waiting this long by what looks like danger tries anyway.
    const bool hold = runHit >= stopHit || now - waitingSince_ > kPatience;
    if (hold) waitingSince_ = now;
    return hold;
  }

 private:
  bool everyMoment_;
  HazardWatch hazards_;
  std::array<Vector3, kAheadRoom> ahead_;
  std::array<size_t, kAheadRoom> hints_{};  // where each moment was found on the path last frame
  // The path, its world version and the offset the points kept in ahead_ were worked out for; the
  // moments whose point is kept, one bit each, and their percents.
  const SplinePath* wayPath_ = nullptr;
  std::uint64_t wayVersion_ = 0;
  Vector2 wayOffset_{0};
  std::uint32_t wayKept_ = 0;
  std::array<double, kAheadRoom> wayAt_{};
  Ref<playerScript> player_;
  CachedComponent<SplineFollower> follower_;
  double lastTime_ = 0;
  double waitingSince_ = 0;
};

const RegisterBot hold("hold", [] { return std::make_unique<HoldBot>(); });
const RegisterBot smart("smart", [] { return MakeSmartBot(false); });

}  // namespace

std::unique_ptr<Bot> MakeSmartBot(bool everyMoment) { return std::make_unique<SmartBot>(everyMoment); }
}  // namespace sd::sim
