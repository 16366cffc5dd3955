// The page's own event beside the simulator's: how far along the course the player's runner is,
// a few times a second while the race runs ("progress", with "percent" from 0 to 1).
#include "apps/common/Extensions.h"
#include "engine/core/Engine.h"
#include "engine/spline/SplineFollower.h"
#include "game/race/gamemanager.h"

namespace sd::web {
namespace {

constexpr double kInterval = 0.25;  // seconds of unscaled time

class ProgressObserver : public sim::Observer {
 public:
  void SceneLoaded(int, nlohmann::json&) override { last_ = -1; }

  void AfterFrame(sim::EventLog& log) override {
    gamemanager* gm = gamemanager::Instance.get();
    if (!gm || !gm->gameStart || !gm->Player) return;
    auto* follower = gm->Player->gameObject().GetComponent<SplineFollower>();
    if (!follower) return;
    const double now = Time::unscaledTime();
    if (last_ >= 0 && now - last_ < kInterval) return;
    last_ = now;
    log.Emit("progress", {{"percent", std::round(follower->clampedPercent() * 1e4) / 1e4}});
  }

 private:
  double last_ = -1;
};

const sim::RegisterObserver progress("progress", [] { return std::make_unique<ProgressObserver>(); });

}  // namespace
}  // namespace sd::web
