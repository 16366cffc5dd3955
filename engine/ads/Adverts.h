#pragma once
// The stand-in advert SDK: interstitial and rewarded-video adverts for a unit id, loaded with a
// request, tested and shown. Everything is local and offline; how often a load fills, how long it
// takes and what a shown advert is come from the settings (AdSettings.h).
//
// Events are raised on the SDK's own thread, never on the caller's: a handler that touches the
// world must hand its work to the main thread (MainThread::Post). Handlers must not call back into
// AdsSystem::Advance.
//
//   auto ad = ads.CreateRewarded(settings.rewardedUnit);
//   ad->OnUserEarnedReward([](const Reward& r) { MainThread::Post(&Credit, r.amount); });
//   ad->LoadAd(Request::Default());
//   ...
//   if (ad->IsLoaded()) ad->Show();
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sd::ads {

enum class AdKind { Interstitial = 0, Rewarded = 1 };
// "interstitial" or "rewarded".
const char* KindName(AdKind kind);

// What a load asks for. The stand-in serves every request alike; it exists so callers build one
// as they would for a real network.
struct Request {
  static Request Default() { return {}; }
};

struct Reward {
  std::string type;
  int amount = 0;
};

class Core;

class Advert {
 public:
  virtual ~Advert();
  Advert(const Advert&) = delete;
  Advert& operator=(const Advert&) = delete;

  AdKind kind() const { return kind_; }
  const std::string& unitId() const { return unit_; }

  // Starts loading; the loaded or failed-to-load event follows after the load latency. Loading
  // again drops the earlier load.
  void LoadAd(const Request& request);
  // Loaded and not yet shown.
  bool IsLoaded() const;
  // Puts the advert on screen (opening event); an advert that is not loaded, or any advert while
  // another is on screen, raises failed-to-show instead. An advert shows once.
  void Show();

  void OnAdLoaded(std::function<void()> handler);
  void OnAdFailedToLoad(std::function<void(const std::string& message)> handler);
  void OnAdOpening(std::function<void()> handler);
  void OnAdFailedToShow(std::function<void(const std::string& message)> handler);
  void OnAdClosed(std::function<void()> handler);

 protected:
  Advert(std::shared_ptr<Core> core, AdKind kind, std::string unit);

  enum class State { Idle, Loading, Loaded, Failed, Showing, Done };
  std::shared_ptr<Core> core_;
  std::weak_ptr<Advert> self_;
  AdKind kind_;
  std::string unit_;
  // Guarded by the core's lock.
  State state_ = State::Idle;
  std::uint64_t loadGeneration_ = 0;
  std::vector<std::function<void()>> loaded_, opening_, closed_;
  std::vector<std::function<void(const std::string&)>> failedToLoad_, failedToShow_;
  std::vector<std::function<void(const Reward&)>> earned_;
  friend class Core;
  friend class AdsSystem;
};

class InterstitialAd : public Advert {
 public:
  explicit InterstitialAd(std::shared_ptr<Core> core, std::string unit);
};

class RewardedAd : public Advert {
 public:
  explicit RewardedAd(std::shared_ptr<Core> core, std::string unit);
  // Raised when the video has played to its end, just before it closes.
  void OnUserEarnedReward(std::function<void(const Reward& reward)> handler);
};

}  // namespace sd::ads
