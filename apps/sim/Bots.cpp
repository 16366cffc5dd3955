// Finger policies for the simulator's --bot flag.
#include <map>

#include "apps/sim/Extensions.h"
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

// Half the size of a hazard volume in world units: its box or sphere, else its scale.
Vector3 HalfExtent(const GameObject& h) {
  const Vector3 scale = glm::abs(h.transform().lossyScale());
  if (const auto* b = h.GetComponent<BoxCollider>()) return b->size() * scale * 0.5f;
  if (const auto* s = h.GetComponent<SphereCollider>())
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

    bool danger = false, inSweep = false;
    std::map<const GameObject*, Vector3> seen;
    for (GameObject* h : GameObject::FindGameObjectsWithTag("enemy")) {
      const Vector3 pos = h->transform().position();
      Vector3 vel(0);
      if (auto it = last_.find(h); it != last_.end() && dt > 0) vel = (pos - it->second) / dt;
      seen[h] = pos;
      const Vector3 half = HalfExtent(*h);
      const float reach = std::max(std::max(half.x, half.z), 0.3f);
      // Where the hazard is now and a moment from now, in the runner's frame; a falling one
      // counts once it comes down to the runner's height.
      for (float ahead : {0.0f, 0.25f, 0.5f}) {
        const Vector3 d = pos + vel * ahead - me.position();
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
    last_.swap(seen);
    return inSweep || !danger;
  }

 private:
  std::map<const GameObject*, Vector3> last_;
  Ref<playerScript> player_;
  double lastTime_ = 0;
};

const RegisterBot hold("hold", [] { return std::make_unique<HoldBot>(); });
const RegisterBot smart("smart", [] { return std::make_unique<SmartBot>(); });

}  // namespace
}  // namespace sd::sim
