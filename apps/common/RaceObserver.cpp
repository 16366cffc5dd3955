// Watches the race start: the round of a level scene, the countdown images, the camera hand-over
// and the start of the race.
#include <array>

#include "apps/common/Extensions.h"
#include "engine/core/Engine.h"
#include "game/race/CameraFollow.h"
#include "game/race/gamemanager.h"

namespace sd::sim {
namespace {

class RaceObserver : public Observer {
 public:
  void SceneLoaded(int, nlohmann::json& fields) override {
    shown_ = {};
    started_ = false;
    startCamera_.reset();
    if (gamemanager* gm = gamemanager::Instance.get()) {
      // The statics still hold what the scene was created with.
      fields["round"] = gamemanager::levelRepeat ? 2 : 1;
      (void)gm;
    }
    for (GameObject* go : World::Get().Objects())
      if (auto* cam = go->GetComponent<CameraFollow>(); cam && cam->mainCamera) startCamera_ = cam;
    handedOver_ = false;
  }

  void AfterFrame(EventLog& log) override {
    gamemanager* gm = gamemanager::Instance.get();
    if (!gm) return;
    for (int i = 0; i < 3; ++i) {
      GameObject* img = gm->getSetGoImageList[static_cast<size_t>(i)].get();
      const bool on = img && img->activeSelf();
      if (on && !shown_[static_cast<size_t>(i)]) log.Emit("countdown", {{"image", i}});
      shown_[static_cast<size_t>(i)] = on;
    }
    if (!handedOver_ && startCamera_ && !startCamera_->gameObject().activeSelf()) {
      handedOver_ = true;
      log.Emit("camera_handover");
    }
    if (gm->gameStart && !started_) {
      started_ = true;
      log.Emit("race_started");
    }
  }

 private:
  std::array<bool, 3> shown_{};
  bool started_ = false;
  bool handedOver_ = false;
  Ref<CameraFollow> startCamera_;
};

const RegisterObserver race("race", [] { return std::make_unique<RaceObserver>(); });

}  // namespace
}  // namespace sd::sim
