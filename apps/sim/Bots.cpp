// Finger policies for the simulator's --bot flag.
#include <string_view>
#include <utility>
#include <vector>

#include "apps/sim/Extensions.h"
#include "engine/core/CachedComponent.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "game/race/gamemanager.h"
#include "game/runners/playerScript.h"

namespace sd::sim {
namespace {

// Holds the finger down all the time.
class HoldBot : public Bot {
 public:
  bool FingerDown() override { return true; }
};

// A hazard seen in a frame: where it was, and its volume's collider (remembered between frames).
struct Seen {
  const GameObject* object;
  Vector3 position;
  CachedComponent<BoxCollider> box;
  CachedComponent<SphereCollider> sphere;
};

// Half the size of a hazard volume in world units: its box or sphere, else its scale.
Vector3 HalfExtent(const GameObject& h, Seen& seen) {
  const Vector3 scale = glm::abs(h.transform().lossyScale());
  if (const auto* b = seen.box.Get(h)) return b->size() * scale * 0.5f;
  if (const auto* s = seen.sphere.Get(h))
    return Vector3(s->radius() * std::max(std::max(scale.x, scale.y), scale.z));
  return scale * 0.5f;
}

// A skilled player: holds, and lets go while a hazard volume is about to reach the runner or is
// just ahead; keeps holding on treadmills (letting go there throws the runner back); in a crouch
// zone ducks (lets go) while a bar is near.
class SmartBot : public Bot {
 public:
  bool FingerDown() override {
    playerScript* p = playerScript::Instacne.get();
    if (!p) return true;
    if (p != player_.get()) {
      // A new scene: the positions seen belong to objects that are gone.
      player_ = p;
      last_.clear();
    }
    const double now = Time::time();
    const float dt = static_cast<float>(now - lastTime_);
    lastTime_ = now;
    if (p->onTreadmill()) return true;

    const Transform& me = p->transform();
    Vector3 forward = me.forward();
    forward.y = 0;
    forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : Vector3(0, 0, 1);
    const Vector3 right(forward.z, 0, -forward.x);
    const Vector3 mine = me.position();

    bool danger = false, inSweep = false;
    seen_.clear();
    for (GameObject* h : World::Get().Objects()) {
      if (std::string_view(h->tag) != "enemy" || !h->activeInHierarchy()) continue;
      const Vector3 pos = h->transform().position();
      Vector3 vel(0);
      Seen* before = Last(h);
      if (before && dt > 0) vel = (pos - before->position) / dt;
      seen_.push_back(before ? *before : Seen{h, pos, {}, {}});
      seen_.back().position = pos;
      const Vector3 half = HalfExtent(*h, seen_.back());
      const float reach = std::max(std::max(half.x, half.z), 0.3f);
      // Where the hazard is now and a moment from now, in the runner's frame; a falling one
      // counts once it comes down to the runner's height.
      for (float ahead : {0.0f, 0.25f, 0.5f}) {
        const Vector3 d = pos + vel * ahead - mine;
        if (std::fabs(d.y) > 3) continue;
        const float along = glm::dot(d, forward), side = glm::dot(d, right);
        const float front = p->crouch ? 4.0f : 3.0f;
        if (along > -1.0f - reach && along < front + reach && std::fabs(side) < 1.0f + reach) {
          // Standing still in a hazard's path is the worst place: out of a crouch zone, a runner
          // already in the band it sweeps runs on through it.
          if (!p->crouch && along < reach + 0.5f && ahead > 0)
            inSweep = true;
          else
            danger = true;
        }
      }
    }
    last_.swap(seen_);
    return inSweep || !danger;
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
};

const RegisterBot hold("hold", [] { return std::make_unique<HoldBot>(); });
const RegisterBot smart("smart", [] { return std::make_unique<SmartBot>(); });

}  // namespace
}  // namespace sd::sim
