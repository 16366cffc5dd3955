// Watches the runners: places taken, hits and respawns, AI runners held back by what they see
// ahead, retirements, and the player's loss.
#include <map>

#include "apps/common/Extensions.h"
#include "engine/core/CachedComponent.h"
#include "engine/core/Engine.h"
#include "engine/spline/SplineFollower.h"
#include "game/race/gamemanager.h"
#include "game/runners/enemyscript.h"
#include "game/runners/playerScript.h"

namespace sd::sim {
namespace {

// Works by comparison: each runner's state from the last frame is kept, and an event goes out only
// when the present state differs in the way looked for. A condition that lasts many frames is
// therefore logged once, and again only after it has ended.
class RunnerObserver : public Observer {
 public:
  void SceneLoaded(int, nlohmann::json&) override {
    runners_.clear();
    lost_ = false;
    // The tag at scene creation is the starting point for the first comparison. Runners are listed
    // only here, so one added to the parent later is not watched.
    if (gamemanager* gm = gamemanager::Instance.get(); gm && gm->Particpants)
      for (Transform* t : gm->Particpants->children())
        runners_.push_back({&t->gameObject(), t->gameObject().tag});
  }

  void AfterFrame(EventLog& log) override {
    gamemanager* gm = gamemanager::Instance.get();
    if (!gm) return;
    for (State& s : runners_) {
      GameObject* go = s.go.get();
      // A runner may be destroyed during the scene; its entry stays in the list and is passed
      // over.
      if (!go) continue;
      // A place is recognised by the tag going from "Player" or "AI" to "Untagged" between two
      // frames. The old tag must be read before it is overwritten below, as it also tells whether
      // the runner was the player.
      if (go->tag == "Untagged" && (s.tag == "Player" || s.tag == "AI"))
        log.Emit("place_taken", {{"name", go->name}, {"place", gm->winPos}, {"player", s.tag == "Player"}});
      s.tag = go->tag;

      bool hit = false;
      double target = 0;
      if (auto* p = s.player.Get(*go)) {
        hit = p->isHit();
        target = p->pendingRespawn();
      } else if (auto* e = s.ai.Get(*go)) {
        hit = e->isHit();
        target = e->pendingRespawn();
        if (e->retired() && !s.retired)
          log.Emit("runner_retired", {{"name", go->name}, {"index", go->transform().GetSiblingIndex()}});
        s.retired = e->retired();
        // Held back by its look-ahead: something seen ahead, and neither hit nor pausing.
        auto* f = s.follower.Get(*go);
        // Not following is not enough, since a hit, a pause or a retirement is excluded here as a
        // cause of its own. If the follower stands for three frames, only the first logs; once it
        // moves, `stopped` falls back to false and a later stop logs again.
        const bool stopped = gm->gameStart && e->isActiveAndEnabled() && f && !f->follow() &&
                             e->sawSomething() && !e->isHit() && !e->waiting() && !e->retired();
        if (stopped && !s.stopped)
          log.Emit("runner_stopped", {{"name", go->name}, {"percent", f->clampedPercent()}});
        s.stopped = stopped;
      }
      if (hit && !s.hit) log.Emit("runner_hit", {{"name", go->name}, {"respawn", target}});
      // The respawn is inferred from the hit ending, so the percent is where the follower stands
      // in that same frame, or 0 without a follower.
      if (!hit && s.hit) {
        auto* f = s.follower.Get(*go);
        log.Emit("runner_respawned", {{"name", go->name}, {"percent", f ? f->clampedPercent() : 0.0}});
      }
      s.hit = hit;
    }
    // Cleared only when a scene loads, so a loss is logged at most once a scene however long the
    // state lasts.
    if (!lost_ && gm->stateGame == GameState::loss) {
      lost_ = true;
      log.Emit("race_lost");
    }
  }

 private:
  struct State {
    Ref<GameObject> go;
    std::string tag;
    bool hit = false;
    bool retired = false;
    bool stopped = false;
    CachedComponent<playerScript> player;
    CachedComponent<enemyscript> ai;
    CachedComponent<SplineFollower> follower;
  };
  std::vector<State> runners_;
  bool lost_ = false;
};

const RegisterObserver runners("runners", [] { return std::make_unique<RunnerObserver>(); });

}  // namespace
}  // namespace sd::sim
