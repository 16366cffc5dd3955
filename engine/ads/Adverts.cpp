/*
 * Gives the game its handles for single adverts: loading and showing are passed to the shared
 * Core, which later reports back through the handlers registered here. Handlers are appended, so
 * several for one event run in the order they were registered. State and handler lists are guarded
 * by the Core's mutex, since the event thread uses them too.
 */
#include "engine/ads/Adverts.h"

#include "engine/ads/AdsCore.h"

namespace sd::ads {

const char* KindName(AdKind kind) { return kind == AdKind::Rewarded ? "rewarded" : "interstitial"; }

Advert::Advert(std::shared_ptr<Core> core, AdKind kind, std::string unit)
    : core_(std::move(core)), kind_(kind), unit_(std::move(unit)) {}

Advert::~Advert() = default;

void Advert::LoadAd(const Request&) { core_->Load(*this); }

// Turns true only when the Loaded event is raised, not when the load's outcome is drawn.
bool Advert::IsLoaded() const {
  std::lock_guard lk(core_->m);
  return state_ == State::Loaded;
}

void Advert::Show() { core_->Show(*this); }

// Register before loading: an event already raised is not repeated for a later handler.
void Advert::OnAdLoaded(std::function<void()> handler) {
  std::lock_guard lk(core_->m);
  loaded_.push_back(std::move(handler));
}
void Advert::OnAdFailedToLoad(std::function<void(const std::string&)> handler) {
  std::lock_guard lk(core_->m);
  failedToLoad_.push_back(std::move(handler));
}
void Advert::OnAdOpening(std::function<void()> handler) {
  std::lock_guard lk(core_->m);
  opening_.push_back(std::move(handler));
}
void Advert::OnAdFailedToShow(std::function<void(const std::string&)> handler) {
  std::lock_guard lk(core_->m);
  failedToShow_.push_back(std::move(handler));
}
void Advert::OnAdClosed(std::function<void()> handler) {
  std::lock_guard lk(core_->m);
  closed_.push_back(std::move(handler));
}

InterstitialAd::InterstitialAd(std::shared_ptr<Core> core, std::string unit)
    : Advert(std::move(core), AdKind::Interstitial, std::move(unit)) {}

RewardedAd::RewardedAd(std::shared_ptr<Core> core, std::string unit)
    : Advert(std::move(core), AdKind::Rewarded, std::move(unit)) {}

void RewardedAd::OnUserEarnedReward(std::function<void(const Reward&)> handler) {
  std::lock_guard lk(core_->m);
  earned_.push_back(std::move(handler));
}

}  // namespace sd::ads
