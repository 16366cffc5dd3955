/*
 * Asks the SDK for adverts, holds one interstitial and one rewarded video, and brings the SDK's
 * events back to the main thread. Awake publishes the service, copies the configured ids and makes
 * the first requests; a later check asks for a new advert when none is loaded, and a show stores
 * the caller's action. An event goes through Post to OnMain, which finds the service through
 * Instance and calls the handler. Closing an advert requests the next one, so the held objects are
 * replaced throughout a session.
 */
#include "game/services/AdmobAds.h"

#include "engine/ads/AdsSystem.h"
#include "engine/core/MainThread.h"
#include "engine/core/Reset.h"
#include "game/services/CheckDay.h"
#include "game/services/DataCache.h"

using sd::BoolText;
using sd::Log;

SD_REGISTER_COMPONENT_BASE(AdmobAds, sd::Behaviour)

SD_ON_RESET(AdmobAds, ResetOrder::Game, &AdmobAds::ResetStatics)

void AdmobAds::ResetStatics() {
  Instance = nullptr;
  admob_app_id.clear();
  admob_Interstitial_id.clear();
  admob_Reward_id.clear();
}

void AdmobAds::Register(sd::TypeBuilder<AdmobAds>& t) {
  // Before every other manager's creation hooks: they may read Instance from their own.
  t.executionOrder(-105)
      .op("ActivateAdmob", &AdmobAds::ActivateAdmob)
      .op("RequestInterstitial", &AdmobAds::RequestInterstitial)
      .op("RequestVideoReward", &AdmobAds::RequestVideoReward)
      .op("testVideo", &AdmobAds::testVideo)
      .op("TestShowVideo", &AdmobAds::TestShowVideo);
}

namespace {

// The main-thread half of an event: looks the live service up again when it runs.
template <void (AdmobAds::*Handler)()>
void OnMain() {
  // An event that finds Instance empty is dropped. Posting a raw service pointer instead could
  // call into an object destroyed in the meantime.
  if (AdmobAds* ads = AdmobAds::Instance.get()) (ads->*Handler)();
}
template <void (AdmobAds::*Handler)(const std::string&)>
void OnMainWithMessage(const std::string& message) {
  if (AdmobAds* ads = AdmobAds::Instance.get()) (ads->*Handler)(message);
}

// The SDK-thread half: hands the event over and returns.
template <void (AdmobAds::*Handler)()>
void Post() {
  sd::MainThread::Post(&OnMain<Handler>);
}
template <void (AdmobAds::*Handler)(const std::string&)>
void PostWithMessage(const std::string& message) {
  sd::MainThread::Post(&OnMainWithMessage<Handler>, message);
}

}  // namespace

sd::ads::AdsSystem* AdmobAds::Sdk() { return sd::World::Get().Need<sd::ads::AdsSystem>(); }

void AdmobAds::Awake() {
  // Set before the SDK is looked up, so without an adverts system callers still find a service,
  // one whose checks answer false.
  Instance = this;
  if (sd::ads::AdsSystem* sdk = Sdk()) {
    admob_app_id = sdk->settings().appId;
    admob_Interstitial_id = sdk->settings().interstitialUnit;
    admob_Reward_id = sdk->settings().rewardedUnit;
  }
  ActivateAdmob();
}

// Needs the ids in place, as Awake leaves them. The SDK is initialised before the two requests,
// and the day check runs even when there is no adverts system.
void AdmobAds::ActivateAdmob() {
  if (sd::ads::AdsSystem* sdk = Sdk()) sdk->Initialize(admob_app_id);
  Log::Info("{}", admob_app_id);
  RequestInterstitial();
  RequestVideoReward();
  CheckDay::LoadData();
}

void AdmobAds::RequestInterstitial() {
  sd::ads::AdsSystem* sdk = Sdk();
  if (!sdk) return;
  // The previous interstitial is let go here, so a caller must look at the member again after a
  // request rather than keep an earlier answer.
  interstitial = sdk->CreateInterstitial(admob_Interstitial_id);
  interstitial->LoadAd(sd::ads::Request::Default());
  interstitial->OnAdClosed(&Post<&AdmobAds::HandleOnAdLoaded>);
  Log::Info("{}====> request inter {}", admob_Interstitial_id, BoolText(interstitial->IsLoaded()));
}

void AdmobAds::RequestVideoReward() {
  sd::ads::AdsSystem* sdk = Sdk();
  if (!sdk) return;
  rewardedAd = sdk->CreateRewarded(admob_Reward_id);
  rewardedAd->LoadAd(sd::ads::Request::Default());
  Log::Info("{}====> request video {}", admob_Reward_id, BoolText(rewardedAd->IsLoaded()));
  rewardedAd->OnAdLoaded(&Post<&AdmobAds::HandleRewardedAdLoaded>);
  rewardedAd->OnAdFailedToLoad(&PostWithMessage<&AdmobAds::HandleRewardedAdFailedToLoad>);
  rewardedAd->OnAdOpening(&Post<&AdmobAds::HandleRewardedAdOpening>);
  rewardedAd->OnAdFailedToShow(&PostWithMessage<&AdmobAds::HandleRewardedAdFailedToShow>);
  // The SDK's reward value is ignored: what the player receives is decided by the action given to
  // ShowVideoAds.
  rewardedAd->OnUserEarnedReward([](const sd::ads::Reward&) { Post<&AdmobAds::HandleUserEarnedReward>(); });
  rewardedAd->OnAdClosed(&Post<&AdmobAds::HandleRewardedAdClosed>);
}

bool AdmobAds::interstitialCapped() const {
  const sd::ads::AdsSystem* sdk = sd::World::Get().Find<sd::ads::AdsSystem>();
  // Without settings there is no cap to apply; the loaded test still stops a show.
  if (!sdk) return false;
  const sd::ads::Settings& s = sdk->settings();
  // With interstitialAfterLevel at 3, a stored LevelMax of 2 is capped and 3 is not.
  if (DataCache::LevelMax() < s.interstitialAfterLevel) return true;
  // The negative start value means none has been shown, so the first is never held back by the
  // interval. With an interval of 60 and a show at second 100, second 159 is capped (59 < 60) and
  // second 160 is free.
  return lastInterstitial_ >= 0 && sd::Time::unscaledTime() - lastInterstitial_ < s.interstitialInterval;
}

bool AdmobAds::checkHasInterstitial() {
  const bool loaded = interstitial && interstitial->IsLoaded();
  Log::Info("===== IsLoaded = {}", BoolText(loaded));
  // Requested even while the cap holds, so that an advert can be ready when it lifts.
  if (!loaded) RequestInterstitial();
  if (interstitialCapped()) {
    // The loaded one waits for the cap to lift.
    Log::Info("===== interstitial capped");
    return false;
  }
  // Read again instead of returning the earlier result, because the request above may have put a
  // new object in place.
  return interstitial && interstitial->IsLoaded();
}

bool AdmobAds::checkHasVideo() {
  const bool loaded = rewardedAd && rewardedAd->IsLoaded();
  Log::Info("===== IsLoaded video = {}", BoolText(loaded));
  if (!loaded) RequestVideoReward();
  return rewardedAd && rewardedAd->IsLoaded();
}

bool AdmobAds::videoLoaded() const { return rewardedAd && rewardedAd->IsLoaded(); }

void AdmobAds::ShowInterstitial(Action closeAction) {
  // A refused show drops the action without running it, so a caller whose flow has to continue
  // must ask checkHasInterstitial first and go on by itself when that is false.
  if (!interstitial || !interstitial->IsLoaded() || interstitialCapped()) return;
  // The interval counts from the moment of showing, not from the close.
  lastInterstitial_ = sd::Time::unscaledTime();
  interstitial->Show();
  // Storing the action after Show is in time: the close event is only posted, and its handler runs
  // on the main thread at a later frame.
  closeInterstial = std::move(closeAction);
}

void AdmobAds::ShowVideoAds(Action complete) {
  if (!rewardedAd || !rewardedAd->IsLoaded()) return;
  rewardedAd->Show();
  // As with the interstitial, the reward handler cannot run before this assignment, since it waits
  // in the main-thread queue.
  completeVideoReward = std::move(complete);
}

int AdmobAds::GetLimitVideo() { return limitVideo; }

// The comparison is strict: with the limit of 15, a count of 15 still answers false and 16 is the
// first to answer true. The count itself is kept by CheckDay and is only read here.
bool AdmobAds::CheckLimitVideo() {
  const int today = CheckDay::NumInDay();
  Log::Info("video in day = {}    limitvideo = {}", today, limitVideo);
  return limitVideo < today;
}

void AdmobAds::testVideo() {
  AdmobAds* ads = Instance.get();
  if (!ads) {
    Log::Info("=====> the advert service instance is missing");
    return;
  }
  if (!ads->checkHasVideo()) Log::Info("=====> video not loaded");
  // No branch is needed after the check, since ShowVideoAds does nothing when no video is loaded.
  ads->ShowVideoAds([] { Log::Info("=====> video show ok"); });
}

void AdmobAds::TestShowVideo() {
  AdmobAds* ads = Instance.get();
  if (!ads) {
    Log::Info("=====> the interstitial's advert service instance is missing");
    return;
  }
  if (!ads->checkHasInterstitial()) Log::Info("=====> Interstitial not loaded");
  ads->ShowInterstitial([] { Log::Info("=====> Interstitial show ok"); });
}

// Runs on the interstitial's close, as RequestInterstitial binds it. The next advert is requested
// before the continuation, so a continuation that checks for an interstitial sees the new object
// and not the one just used.
void AdmobAds::HandleOnAdLoaded() {
  Log::Info("HandleAdLoaded event received");
  RequestInterstitial();
  if (closeInterstial) {
    // A copy: the continuation may replace the stored one (it may show the next interstitial).
    Action run = closeInterstial;
    run();
  }
}

void AdmobAds::HandleRewardedAdLoaded() { Log::Info("HandleRewardedAdLoaded event received"); }

void AdmobAds::HandleRewardedAdFailedToLoad(const std::string& message) {
  Log::Info("HandleRewardedAdFailedToLoad event received with message: {}", message);
}

void AdmobAds::HandleRewardedAdOpening() { Log::Info("HandleRewardedAdOpening event received"); }

void AdmobAds::HandleRewardedAdFailedToShow(const std::string& message) {
  Log::Info("HandleRewardedAdFailedToShow event received with message: {}", message);
}

void AdmobAds::HandleUserEarnedReward() {
  if (completeVideoReward) {
    // Copied because the action may call ShowVideoAds, which would replace the stored function
    // while it is executing.
    Action run = completeVideoReward;
    run();
  }
}

// A video closed before its reward is earned reaches only this handler, so the caller's action
// does not run. The used video is replaced at once.
void AdmobAds::HandleRewardedAdClosed() {
  Log::Info("HandleRewardedAdClosed event received");
  RequestVideoReward();
}
