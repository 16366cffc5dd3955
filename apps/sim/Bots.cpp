// Finger policies for the simulator's --bot flag.
#include <algorithm>
#include <string_view>
#include <vector>

#include "apps/sim/Extensions.h"
#include "engine/core/CachedComponent.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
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

// A hazard volume as the smart bot sees it: where its box or sphere is and how it moves.
struct Seen {
  const GameObject* object = nullptr;
  // The volume's collider, remembered between frames.
  CachedComponent<BoxCollider> box;
  CachedComponent<SphereCollider> ball;
  Vector3 position{0};  // of the volume's centre
  Quaternion rotation{1, 0, 0, 0};
  Vector3 velocity{0}, acceleration{0};
  Vector3 spin{0};  // angular velocity, radians a second
  Vector3 half{0};  // box half extents in the volume's own axes; x alone for a sphere's radius
  bool sphere = false;
  int frames = 0;  // frames it has been seen for in a row
};

// The body the hazards must miss: a capsule of radius 0.35 standing on the runner's feet, two high.
constexpr float kBodyRadius = 0.35f, kBodyHeight = 2.0f;
// Kept between the body and a hazard: the prediction is only a guess.
constexpr float kMargin = 0.2f;
// How far ahead the bot looks, and in what steps.
constexpr float kHorizon = 0.8f, kStep = 0.05f;
// Seconds of waiting after which the bot holds on whatever it foresees.
constexpr double kPatience = 4;

bool Touches(const Seen& h, const Quaternion& rotation, const Vector3& centre, const Vector3& feet) {
  for (float y : {kBodyRadius, kBodyHeight / 2, kBodyHeight - kBodyRadius}) {
    const Vector3 point = feet + Vector3(0, y, 0);
    if (h.sphere) {
      if (glm::length(point - centre) < h.half.x + kBodyRadius + kMargin) return true;
      continue;
    }
    // The point in the box's own axes, its distance to the box.
    const Vector3 local = glm::inverse(rotation) * (point - centre);
    const Vector3 outside = glm::max(glm::abs(local) - h.half, Vector3(0));
    if (glm::length(outside) < kBodyRadius + kMargin) return true;
  }
  return false;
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
      last_.clear();
      waitingSince_ = Time::time();
    }
    const double now = Time::time();
    const float dt = static_cast<float>(now - lastTime_);
    lastTime_ = now;
    if (p->onTreadmill()) return true;
    const auto* follower = p->GetComponent<SplineFollower>();
    const SplinePath* path = follower && follower->enabled() ? follower->spline.get() : nullptr;

    // Where the runner will stand if it holds on: along its path at its follow speed.
    const Vector3 here = p->transform().position();
    std::vector<Vector3> ahead;
    for (float t = 0; t <= kHorizon + 1e-4f; t += kStep) {
      if (!path || path->length() <= 0) {
        ahead.push_back(here + p->transform().forward() * (10.0f * t));
        continue;
      }
      const double percent = follower->clampedPercent() + follower->followSpeed * t / path->length();
      Vector3 dir = path->EvaluateDirection(percent);
      dir.y = 0;
      dir = glm::length(dir) > 1e-4f ? glm::normalize(dir) : math::forward();
      const Vector3 right(dir.z, 0, -dir.x);
      const Vector2 offset = follower->motion().offset;
      ahead.push_back(path->Evaluate(percent) + right * offset.x + Vector3(0, offset.y, 0));
    }

    float runHit = 1e9f, stopHit = 1e9f;
    seen_.clear();
    for (GameObject* h : World::Get().Objects()) {
      if (std::string_view(h->tag) != "enemy" || !h->activeInHierarchy()) continue;
      const Transform& t = h->transform();
      if (glm::length(t.position() - here) > 16) continue;
      Seen* before = Last(h);
      seen_.push_back(Seen{});
      Seen& s = seen_.back();
      s.object = h;
      if (before) {
        s.box = before->box;
        s.ball = before->ball;
      }
      const BoxCollider* box = s.box.Get(*h);
      const SphereCollider* ball = box ? nullptr : s.ball.Get(*h);
      if (!box && !ball) {
        seen_.pop_back();
        continue;
      }
      s.rotation = t.rotation();
      const Vector3 scale = glm::abs(t.lossyScale());
      const Collider& col = box ? static_cast<const Collider&>(*box) : *ball;
      s.position = t.position() + s.rotation * (col.center() * scale);
      if (box) {
        s.half = box->size() * scale * 0.5f;
      } else {
        s.sphere = true;
        s.half = Vector3(ball->radius() * std::max(std::max(scale.x, scale.y), scale.z));
      }
      if (before && dt > 0) {
        s.frames = before->frames + 1;
        s.velocity = (s.position - before->position) / dt;
        // A volume put somewhere else at once (a stone back at the top, a ball that sank) has no motion
        // to go by; a turn at a way point is no steady pull.
        if (glm::length(s.velocity) > 40) {
          s.velocity = Vector3(0);
          s.frames = 0;
        } else if (s.frames >= 2) {
          s.acceleration = (s.velocity - before->velocity) / dt;
          if (glm::length(s.acceleration) > 150) s.acceleration = Vector3(0);
        }
        const Quaternion turn = s.rotation * glm::inverse(before->rotation);
        const float angle = 2 * std::acos(std::clamp(std::fabs(turn.w), 0.0f, 1.0f));
        if (angle > 1e-5f) {
          const Vector3 axis = glm::normalize(Vector3(turn.x, turn.y, turn.z)) * (turn.w < 0 ? -1.0f : 1.0f);
          s.spin = axis * (angle / dt);
        }
      }
      for (size_t k = 0; k < ahead.size(); ++k) {
        const float time = static_cast<float>(k) * kStep;
        if (time >= runHit && time >= stopHit) break;
        const Vector3 centre = s.position + s.velocity * time + s.acceleration * (0.5f * time * time);
        const float spun = glm::length(s.spin) * time;
        const Quaternion rotation =
            spun > 1e-5f ? glm::angleAxis(spun, glm::normalize(s.spin)) * s.rotation : s.rotation;
        if (time < runHit && Touches(s, rotation, centre, ahead[k])) runHit = time;
        if (time < stopHit && Touches(s, rotation, centre, here)) stopHit = time;
      }
    }
    last_.swap(seen_);
    // Hold on when that is safe for the moment ahead, or at least no worse than waiting; a player
    // kept waiting this long by what looks like danger tries anyway.
    const bool hold = runHit >= stopHit || now - waitingSince_ > kPatience;
    if (hold) waitingSince_ = now;
    return hold;
  }

 private:
  // The hazard as seen in the last frame; the hazards come in the same order every frame.
  Seen* Last(const GameObject* h) {
    for (Seen& s : last_)
      if (s.object == h) return &s;
    return nullptr;
  }

  // Hazards seen, kept between frames so their room is reused.
  std::vector<Seen> last_, seen_;
  Ref<playerScript> player_;
  double lastTime_ = 0;
  double waitingSince_ = 0;
};

const RegisterBot hold("hold", [] { return std::make_unique<HoldBot>(); });
const RegisterBot smart("smart", [] { return std::make_unique<SmartBot>(); });

}  // namespace
}  // namespace sd::sim
