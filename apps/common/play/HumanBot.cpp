// The simulator's human-like finger (--bot human): a player who sees the race through the race
// camera, needs a moment to react, misjudges when a hazard comes and sometimes waits a little too
// long before running on. Like the smart bot it plays with the finger only and keeps holding on
// treadmills; unlike it, what it does comes late and rests on a guess.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "apps/common/Extensions.h"
#include "engine/core/CachedComponent.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/spline/SplineFollower.h"
#include "game/runners/playerScript.h"

namespace sd::sim {
namespace {

// The player's numbers. A decision takes effect after a reaction time drawn for it; a hazard's
// timing is misjudged by an error drawn when it comes into view; a run resumed after waiting is
// sometimes held back a little longer.
constexpr double kReaction = 0.25, kReactionSpread = 0.05, kReactionMin = 0.15, kReactionMax = 0.4;
constexpr double kMisjudge = 0.07, kMisjudgeMax = 0.15;
constexpr double kHesitateChance = 0.2, kHesitateMin = 0.2, kHesitateMax = 0.6;
// How far ahead the player looks (the reaction time included), in what steps, and how far away a
// hazard is noticed at all.
constexpr float kHorizon = 1.2f, kStep = 0.05f, kSight = 30;
// The body the hazards must miss and the room the player keeps from them.
constexpr float kBodyRadius = 0.35f, kBodyHeight = 2.0f, kMargin = 0.25f;
// Seconds a hazard may be out of view before it counts as a new one (a new misjudgement).
constexpr double kForget = 1.0;
// Seconds of waiting after which the player runs on whatever is coming.
constexpr double kPatience = 4;

// Numbers of its own from the run's seed, so the game's random numbers stay as they are.
class Dice {
 public:
  void Seed(unsigned seed) {
    state_ = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(seed) * 0xBF58476D1CE4E5B9ull);
  }
  // Uniform in [0, 1).
  double Uniform() {
    state_ += 0x9E3779B97F4A7C15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
  }
  // Roughly normal with mean 0 and deviation 1 (the sum of four uniforms), within ±3.5.
  double Normal() {
    double s = 0;
    for (int i = 0; i < 4; ++i) s += Uniform();
    return (s - 2.0) * std::sqrt(3.0);
  }

 private:
  uint64_t state_ = 0;
};

// A hazard volume the player has in view: where it is, how it moves and the error in its timing.
struct Sighting {
  const GameObject* object = nullptr;
  CachedComponent<BoxCollider> box;
  CachedComponent<SphereCollider> ball;
  Vector3 position{0};
  Quaternion rotation{1, 0, 0, 0};
  Vector3 velocity{0}, acceleration{0}, spin{0};
  Vector3 half{0};  // box half extents; x alone for a sphere's radius
  bool sphere = false;
  int frames = 0;
  double misjudge = 0;  // seconds the player's guess of its timing is off by
  double lastSeen = 0;
  bool inView = false;
};

bool Touches(const Sighting& h, const Quaternion& rotation, const Vector3& centre, const Vector3& feet) {
  for (float y : {kBodyRadius, kBodyHeight / 2, kBodyHeight - kBodyRadius}) {
    const Vector3 point = feet + Vector3(0, y, 0);
    if (h.sphere) {
      if (glm::length(point - centre) < h.half.x + kBodyRadius + kMargin) return true;
      continue;
    }
    const Vector3 local = glm::inverse(rotation) * (point - centre);
    const Vector3 outside = glm::max(glm::abs(local) - h.half, Vector3(0));
    if (glm::length(outside) < kBodyRadius + kMargin) return true;
  }
  return false;
}

class HumanBot : public Bot {
 public:
  void Seed(unsigned seed) override { dice_.Seed(seed); }

  bool FingerDown() override {
    playerScript* p = playerScript::Instacne.get();
    const double now = Time::time();
    if (!p) return finger_;
    if (p != player_.get()) {
      player_ = p;
      sightings_.clear();
      camera_ = nullptr;
      finger_ = true;
      pending_ = false;
      waitingSince_ = now;
      lastTime_ = now;
    }
    const float dt = static_cast<float>(now - lastTime_);
    lastTime_ = now;

    // A decision taken earlier takes effect now.
    if (pending_ && now >= pendingAt_) {
      finger_ = pendingDown_;
      pending_ = false;
    }
    Look(*p, dt, now);
    if (p->isHit()) {
      // Knocked down: the player lets go and looks again from the respawn point before running on.
      if (finger_ ? !(pending_ && !pendingDown_) : (pending_ && pendingDown_)) Decide(false, now);
      waitingSince_ = now;
      return finger_;
    }
    if (p->onTreadmill()) {
      // Letting go here throws the runner back: the player keeps the finger down.
      if (!finger_ && !(pending_ && pendingDown_)) Decide(true, now);
      return finger_;
    }
    if (finger_) waitingSince_ = now;
    const bool intended = pending_ ? pendingDown_ : finger_;
    // A player kept waiting this long by what looks like danger runs on anyway.
    const bool want = Judge(*p, intended) || now - waitingSince_ > kPatience;
    if (want != intended) {
      if (pending_ && want == finger_)
        pending_ = false;  // thought better of it before the finger moved
      else
        Decide(want, now);
    }
    return finger_;
  }

 private:
  // A new decision: the finger goes down (or up) after a reaction time, a resumed run sometimes later.
  void Decide(bool down, double now) {
    double delay = std::clamp(kReaction + kReactionSpread * dice_.Normal(), kReactionMin, kReactionMax);
    if (down && dice_.Uniform() < kHesitateChance)
      delay += kHesitateMin + (kHesitateMax - kHesitateMin) * dice_.Uniform();
    pending_ = true;
    pendingDown_ = down;
    pendingAt_ = now + delay;
  }

  // The camera that shows the race: the enabled camera drawn last.
  const Camera* RaceCamera() {
    Camera* c = camera_.get();
    if (c && c->enabled() && c->gameObject().activeInHierarchy()) return c;
    c = nullptr;
    for (GameObject* o : World::Get().Objects()) {
      if (!o->activeInHierarchy()) continue;
      Camera* cam = o->GetComponent<Camera>();
      if (cam && cam->enabled() && (!c || cam->depth >= c->depth)) c = cam;
    }
    camera_ = c;
    return c;
  }

  // Whether a volume of this size round this point is inside the camera's picture.
  static bool InView(const Camera& cam, const Vector3& point, float radius) {
    const glm::vec4 v = cam.viewMatrix() * glm::vec4(point, 1);
    const float depth = -v.z;
    if (depth + radius < cam.nearClipPlane || depth - radius > cam.farClipPlane) return false;
    const float up = std::tan(cam.fieldOfView * math::kDeg2Rad * 0.5f);
    const float side = up * Screen::aspect();
    return std::fabs(v.x) <= std::max(depth, 0.0f) * side + radius &&
           std::fabs(v.y) <= std::max(depth, 0.0f) * up + radius;
  }

  Sighting* Find(const GameObject* h) {
    for (Sighting& s : sightings_)
      if (s.object == h) return &s;
    return nullptr;
  }

  // What the player sees this frame: the hazard volumes in the race camera's picture.
  void Look(const playerScript& p, float dt, double now) {
    // Hazards long out of view are forgotten (their objects may be gone).
    std::erase_if(sightings_, [&](const Sighting& s) { return now - s.lastSeen > kForget; });
    for (Sighting& s : sightings_) s.inView = false;
    const Camera* cam = RaceCamera();
    if (!cam) return;
    const Vector3 here = p.transform().position();
    for (GameObject* h : World::Get().Objects()) {
      if (std::string_view(h->tag) != "enemy" || !h->activeInHierarchy()) continue;
      const Transform& t = h->transform();
      if (glm::length(t.position() - here) > kSight) continue;
      // The collider is looked up once per sighting; a hazard not yet in view is looked up each frame.
      Sighting* s = Find(h);
      CachedComponent<BoxCollider> boxCache = s ? s->box : CachedComponent<BoxCollider>{};
      CachedComponent<SphereCollider> ballCache = s ? s->ball : CachedComponent<SphereCollider>{};
      const BoxCollider* box = boxCache.Get(*h);
      const SphereCollider* ball = box ? nullptr : ballCache.Get(*h);
      if (!box && !ball) continue;
      const Vector3 scale = glm::abs(t.lossyScale());
      const Collider& col = box ? static_cast<const Collider&>(*box) : *ball;
      const Quaternion rotation = t.rotation();
      const Vector3 position = t.position() + rotation * (col.center() * scale);
      const Vector3 half = box ? box->size() * scale * 0.5f
                               : Vector3(ball->radius() * std::max(std::max(scale.x, scale.y), scale.z));
      if (!InView(*cam, position, glm::length(half))) continue;
      const bool fresh = !s;
      if (fresh) {
        sightings_.push_back(Sighting{});
        s = &sightings_.back();
        s->object = h;
      }
      s->box = boxCache;
      s->ball = ballCache;
      if (fresh) {
        s->frames = 0;
        s->velocity = s->acceleration = s->spin = Vector3(0);
        s->misjudge = std::clamp(kMisjudge * dice_.Normal(), -kMisjudgeMax, kMisjudgeMax);
      } else if (dt > 0) {
        const Vector3 velocity = (position - s->position) / dt;
        if (glm::length(velocity) > 40) {
          s->velocity = s->acceleration = Vector3(0);
          s->frames = 0;
        } else {
          s->frames += 1;
          s->acceleration = s->frames >= 2 ? (velocity - s->velocity) / dt : Vector3(0);
          if (glm::length(s->acceleration) > 150) s->acceleration = Vector3(0);
          s->velocity = velocity;
        }
        const Quaternion turn = rotation * glm::inverse(s->rotation);
        const float angle = 2 * std::acos(std::clamp(std::fabs(turn.w), 0.0f, 1.0f));
        s->spin = Vector3(0);
        if (angle > 1e-5f) {
          const Vector3 axis = glm::normalize(Vector3(turn.x, turn.y, turn.z)) * (turn.w < 0 ? -1.0f : 1.0f);
          s->spin = axis * (angle / dt);
        }
      }
      s->position = position;
      s->rotation = rotation;
      s->half = half;
      s->sphere = !box;
      s->lastSeen = now;
      s->inView = true;
    }
  }

  // Whether the player wants the finger down, given what it now means to do: both choices are
  // played forward from the moment the finger would move (one reaction time away), and the one that
  // meets a hazard later wins, holding on when neither does.
  bool Judge(const playerScript& p, bool intended) {
    const auto* follower = p.GetComponent<SplineFollower>();
    const SplinePath* path = follower && follower->enabled() ? follower->spline.get() : nullptr;
    const Vector3 here = p.transform().position();
    const int steps = static_cast<int>(kHorizon / kStep + 0.5f) + 1;
    ahead_.clear();
    for (int k = 0; k < steps; ++k) {
      const float t = static_cast<float>(k) * kStep;
      if (!path || path->length() <= 0) {
        ahead_.push_back(here + p.transform().forward() * (10.0f * t));
        continue;
      }
      const double percent = follower->clampedPercent() + follower->followSpeed * t / path->length();
      Vector3 dir = path->EvaluateDirection(percent);
      dir.y = 0;
      dir = glm::length(dir) > 1e-4f ? glm::normalize(dir) : math::forward();
      const Vector3 right(dir.z, 0, -dir.x);
      const Vector2 offset = follower->motion().offset;
      ahead_.push_back(path->Evaluate(percent) + right * offset.x + Vector3(0, offset.y, 0));
    }
    const int react = static_cast<int>(kReaction / kStep + 0.5f);
    // Where the runner stands k steps from now if the finger ends up down (run) or up (stop).
    auto runAt = [&](int k) {
      return intended ? ahead_[static_cast<size_t>(k)] : ahead_[static_cast<size_t>(std::max(0, k - react))];
    };
    auto stopAt = [&](int k) { return intended ? ahead_[static_cast<size_t>(std::min(k, react))] : here; };
    float runHit = 1e9f, stopHit = 1e9f;
    for (const Sighting& s : sightings_) {
      if (!s.inView) continue;
      for (int k = 0; k < steps; ++k) {
        const float time = static_cast<float>(k) * kStep;
        if (time >= runHit && time >= stopHit) break;
        // The player's guess of where the hazard is then, off by its misjudged timing.
        const float guess = std::max(0.0f, time + static_cast<float>(s.misjudge));
        const Vector3 centre = s.position + s.velocity * guess + s.acceleration * (0.5f * guess * guess);
        const float spun = glm::length(s.spin) * guess;
        const Quaternion rotation =
            spun > 1e-5f ? glm::angleAxis(spun, glm::normalize(s.spin)) * s.rotation : s.rotation;
        if (time < runHit && Touches(s, rotation, centre, runAt(k))) runHit = time;
        if (time < stopHit && Touches(s, rotation, centre, stopAt(k))) stopHit = time;
      }
    }
    return runHit >= stopHit;
  }

  Dice dice_;
  std::vector<Sighting> sightings_;
  std::vector<Vector3> ahead_;
  Ref<playerScript> player_;
  Ref<Camera> camera_;
  bool finger_ = true;
  bool pending_ = false, pendingDown_ = false;
  double pendingAt_ = 0;
  double lastTime_ = 0;
  double waitingSince_ = 0;
};

const RegisterBot human("human", [] { return std::make_unique<HumanBot>(); });

}  // namespace
}  // namespace sd::sim
