#pragma once
// The game's advert service over the advert SDK: keeps one interstitial and one rewarded video
// loading or loaded, shows them on request and runs the caller's continuation when the
// interstitial is closed or the reward is earned. Owns the daily limit on rewarded videos.
//
// The SDK raises its events on a thread of its own. Each handler below is the main-thread half of
// one event: the SDK-side handler only posts it to the main thread, where it runs at the start of
// the next frame, in the order the events were raised. So continuations (which load scenes and
// change coins) always run on the main thread.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"

namespace sd::ads {
class AdsSystem;
class InterstitialAd;
class RewardedAd;
}  // namespace sd::ads

class AdmobAds : public sd::Behaviour {
  SD_COMPONENT(AdmobAds)

 public:
  using Action = std::function<void()>;

  static inline sd::Ref<AdmobAds> Instance;

  // Publishes the service, then ActivateAdmob().
  void Awake() override;

  void ActivateAdmob();
  void RequestInterstitial();
  void RequestVideoReward();
  // Whether an advert is loaded; a request for a new one starts when it is not.
  bool checkHasInterstitial();
  bool checkHasVideo();
  // Whether a rewarded video is loaded now, without asking for one: for a screen that shows its
  // video button as soon as one has loaded.
  bool videoLoaded() const;
  // Shows the loaded advert and keeps the action for its close (interstitial) or its reward
  // (video). Without a loaded advert nothing happens and the action is not kept.
  void ShowInterstitial(Action closeAction);
  void ShowVideoAds(Action complete);
  // Whether the interstitial cap of the advert settings holds now: before the player has
  // completed interstitialAfterLevel levels, or within interstitialInterval seconds of play of
  // the last interstitial shown. An interstitial then reads as not loaded.
  bool interstitialCapped() const;
  int GetLimitVideo();
  // True when today's rewarded videos are over the limit.
  bool CheckLimitVideo();

  // Diagnostics for test buttons.
  void testVideo();
  void TestShowVideo();

  // The main-thread halves of the SDK's events.
  void HandleOnAdLoaded();  // the interstitial's close
  void HandleRewardedAdLoaded();
  void HandleRewardedAdFailedToLoad(const std::string& message);
  void HandleRewardedAdOpening();
  void HandleRewardedAdFailedToShow(const std::string& message);
  void HandleUserEarnedReward();
  void HandleRewardedAdClosed();

  // As at application start: no service, no configured ids (tests and tools).
  static void ResetStatics();

 private:
  sd::ads::AdsSystem* Sdk();

  int limitVideo = 15;
  static inline std::string admob_app_id;
  static inline std::string admob_Interstitial_id;
  static inline std::string admob_Reward_id;
  std::shared_ptr<sd::ads::InterstitialAd> interstitial;
  std::shared_ptr<sd::ads::RewardedAd> rewardedAd;
  double lastInterstitial_ = -1;  // unscaled seconds; negative before the first
  Action completeVideoReward;
  Action closeInterstial;
};
