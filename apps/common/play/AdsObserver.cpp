// Watches the advert overlay: adverts coming on screen and going, and rewards paid by the SDK.
#include "apps/common/Extensions.h"
#include "engine/ads/AdsSystem.h"
#include "engine/core/Engine.h"

namespace sd::sim {
namespace {

// Compares the overlay and the reward counter with what was seen last frame. Nothing is reset on a
// scene load, so an advert that stays up across one is not logged twice.
class AdsObserver : public Observer {
 public:
  void AfterFrame(EventLog& log) override {
    ads::AdsSystem* sdk = World::Get().Find<ads::AdsSystem>();
    if (!sdk) return;
    const std::optional<ads::Overlay> now = sdk->overlay();
    const std::uint64_t rewards = sdk->counters().rewards;
    // Catches up one event at a time: a counter going from 2 to 4 between frames logs two rewards.
    for (; rewards_ < rewards; ++rewards_)
      log.Emit("reward", {{"kind", ads::KindName(ads::AdKind::Rewarded)}});
    // Closing comes before showing, so an advert replaced between two frames (showId 5, then 6)
    // logs "ad_closed" and then "ad_shown". The kind comes from the kept copy, as the old overlay
    // is gone.
    if (shown_ && (!now || now->showId != showId_)) {
      log.Emit("ad_closed", {{"kind", ads::KindName(kind_)}});
      shown_ = false;
    }
    if (now && !shown_) {
      shown_ = true;
      showId_ = now->showId;
      kind_ = now->kind;
      log.Emit("ad_shown", {{"kind", ads::KindName(kind_)}});
    }
  }

 private:
  bool shown_ = false;
  std::uint64_t showId_ = 0;
  ads::AdKind kind_ = ads::AdKind::Interstitial;
  std::uint64_t rewards_ = 0;
};

const RegisterObserver adverts("adverts", [] { return std::make_unique<AdsObserver>(); });

}  // namespace
}  // namespace sd::sim
