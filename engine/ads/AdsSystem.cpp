/*
 * Plays out adverts as timed events: Load and Show queue them, and they are raised once the clock
 * reaches their due time. AdsSystem is the callers' side and forwards to a Core, shared with the
 * adverts, whose one mutex guards the queue, the clock and the adverts' states. Each frame Advance
 * moves the clock and has RaiseDue call the handlers, on the calling thread or on a worker that
 * the caller waits for. Handlers run with the lock released, so they can call Load and Show
 * themselves.
 */
#include "engine/ads/AdsSystem.h"

#include <cmath>

#include "engine/ads/AdOverlay.h"
#include "engine/ads/AdsCore.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/TextTable.h"

namespace sd::ads {

// ---------------------------------------------------------------------------------------------
// Core

Core::Core(Settings s, Options o) : settings(std::move(s)), options(o), rng_(o.seed, 0x61647321) {
  // The thread starts in the constructor's body, when the members Worker uses are already set up.
  if (options.ownThread) {
    worker_ = std::thread([this] { Worker(); });
    eventThread = worker_.get_id();
  } else {
    eventThread = std::this_thread::get_id();
  }
}

Core::~Core() { Stop(); }

// Runs from both destructors, so it has to bear a second call. The flag is set under the lock so
// that Worker can't miss it between its test and its wait; the join happens without the lock,
// which Worker needs in order to leave.
void Core::Stop() {
  {
    std::lock_guard lk(m);
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  // Nothing more is raised: let go of the advert on screen (it holds this core) and the queue.
  std::shared_ptr<Advert> shown;
  // `shown` is declared before this lock and so is destroyed after it is released. Letting the
  // advert go may drop the last hold on this core, whose mutex must not be locked then.
  std::lock_guard lk(m);
  shown.swap(showing_);
  queue_.clear();
}

void Core::Schedule(Advert& ad, double due, Event e, std::string message, std::uint64_t generation) {
  // The sequence number keeps keys unique and lets events due at the same time come out in the
  // order they were scheduled. The caller holds the lock.
  queue_[{due, seq_++}] = Pending{ad.self_, e, std::move(message), generation};
}

void Core::Load(Advert& ad) {
  std::lock_guard lk(m);
  ++counters.loadsRequested;
  if (ad.state_ == Advert::State::Showing) return;  // on screen: its load is spent
  // A newer load makes the older one's event stale: after two calls the generation is 2, and
  // RaiseDue skips the event that carries 1.
  const std::uint64_t gen = ++ad.loadGeneration_;
  ad.state_ = Advert::State::Loading;
  const double due = clock_ + settings.loadLatency;
  if (!initialized) {
    // Even a certain failure waits out the latency and goes through the queue, so no handler runs
    // inside Load. It draws no random number.
    Schedule(ad, due, Event::FailedToLoad, "the advert SDK is not initialised", gen);
  } else if (ad.unit_.empty()) {
    Schedule(ad, due, Event::FailedToLoad, "no unit id", gen);
  } else {
    // Drawn on the caller's thread, in request order: the same requests fill on every run.
    const double draw = static_cast<double>(rng_.Next()) / 4294967296.0;
    // The draw is from 0 up to but not including 1, so a fill rate of 1 always fills and 0 never
    // does.
    if (draw < settings.fillRate)
      Schedule(ad, due, Event::Loaded, {}, gen);
    else
      Schedule(ad, due, Event::FailedToLoad, "no fill", gen);
  }
}

void Core::Show(Advert& ad) {
  std::lock_guard lk(m);
  if (ad.state_ != Advert::State::Loaded) {
    const char* why = ad.state_ == Advert::State::Showing || ad.state_ == Advert::State::Done
                          ? "the advert was already shown"
                          : "the advert is not loaded";
    Schedule(ad, clock_, Event::FailedToShow, why);
    return;
  }
  // Refused before any state changes, so this advert stays loaded and can be shown later.
  if (showing_) {
    Schedule(ad, clock_, Event::FailedToShow, "another advert is on screen");
    return;
  }
  ad.state_ = Advert::State::Showing;
  showing_ = ad.self_.lock();
  shownAt_ = clock_;
  closing_ = false;
  ++showId_;
  ++counters.shown[static_cast<int>(ad.kind_)];
  Schedule(ad, clock_, Event::Opening);
  const double end = clock_ + settings.duration;
  if (ad.kind_ == AdKind::Rewarded) {
    // Both fall due at the same moment, and the order of these calls puts the reward before the
    // close. Shown at 20 with a duration of 10, both come at 30.
    Schedule(ad, end, Event::EarnedReward);
    Schedule(ad, end, Event::Closed);
  } else if (options.selfClosing) {
    Schedule(ad, end, Event::Closed);
  }
}

bool Core::Close() {
  std::lock_guard lk(m);
  std::shared_ptr<Advert> ad = showing_;
  // Until the queued Closed event is raised, closing_ turns away a second request. A rewarded
  // advert can't be closed early.
  if (!ad || closing_ || ad->kind_ != AdKind::Interstitial) return false;
  if (clock_ - shownAt_ < settings.closableAfter - 1e-9) return false;
  closing_ = true;
  Schedule(*ad, clock_, Event::Closed);
  return true;
}

std::optional<Overlay> Core::overlay() const {
  std::lock_guard lk(m);
  std::shared_ptr<Advert> ad = showing_;
  if (!ad) return std::nullopt;
  Overlay o;
  o.kind = ad->kind_;
  o.unitId = ad->unit_;
  o.showId = showId_;
  o.elapsed = clock_ - shownAt_;
  const bool ends = ad->kind_ == AdKind::Rewarded || options.selfClosing;
  // -1 stands for an advert that has no end of its own and waits for Close.
  o.remaining = ends ? std::max(0.0, settings.duration - o.elapsed) : -1;
  if (ad->kind_ == AdKind::Interstitial) {
    o.closableIn = std::max(0.0, settings.closableAfter - o.elapsed);
    o.closable = !closing_ && o.closableIn <= 1e-9;
    // In fractions of the window: DrawAdOverlay scales it to pixels and Click tests its point
    // against it.
    o.closeButton = {0.84f, 0.90f, 0.12f, 0.07f};
    o.caption =
        o.closable ? Tr("Advertisement") : TrFormat("Advertisement - close in {}", std::ceil(o.closableIn));
  } else {
    o.caption = TrFormat("Reward in {}", std::ceil(o.remaining));
  }
  return o;
}

void Core::Advance(double now) {
  std::unique_lock lk(m);
  // The clock never runs backwards; an earlier time is ignored.
  if (now > clock_) clock_ = now;
  if (!options.ownThread) {
    RaiseDue(lk);
    return;
  }
  // Nothing due: the event thread would raise nothing, so it is not woken (a round trip to it
  // every frame costs more than the rest of the frame).
  if (queue_.empty() || queue_.begin()->first.first > clock_ + 1e-9) return;
  // The wait lasts until Worker has finished a pass for this ticket, so the handlers have run
  // before the frame goes on. With asked_ going from 4 to 5, Worker sees done_ at 4, raises what
  // is due and sets done_ to 5. Stopping also ends the wait.
  const std::uint64_t ticket = ++asked_;
  wake_.notify_all();
  settled_.wait(lk, [&] { return done_ >= ticket || stop_; });
}

void Core::Worker() {
  std::unique_lock lk(m);
  for (;;) {
    wake_.wait(lk, [&] { return stop_ || done_ != asked_; });
    if (stop_) break;
    // Taken before the handlers run, because the lock is released around them: a request made
    // meanwhile raises asked_ above this ticket and gets another pass.
    const std::uint64_t ticket = asked_;
    RaiseDue(lk);
    done_ = ticket;
    settled_.notify_all();
  }
  done_ = asked_;
  settled_.notify_all();
}

void Core::RaiseDue(std::unique_lock<std::mutex>& lk) {
  // The front of the queue is looked up afresh each round, since handlers may add events. One
  // scheduled for the current time, such as the Opening after a Show, is raised in this same call.
  while (!queue_.empty() && queue_.begin()->first.first <= clock_ + 1e-9 && !stop_) {
    Pending p = std::move(queue_.begin()->second);
    queue_.erase(queue_.begin());
    std::shared_ptr<Advert> ad = p.ad.lock();
    if (!ad) continue;  // dropped by its owner: nothing to tell
    // Handler lists are copied under the lock and called after it is released, so a change to the
    // advert's own lists can't disturb the loops below.
    std::vector<std::function<void()>> plain;
    std::vector<std::function<void(const std::string&)>> withMessage;
    std::vector<std::function<void(const Reward&)>> earned;
    switch (p.event) {
      case Event::Loaded:
        if (p.generation != ad->loadGeneration_ || ad->state_ != Advert::State::Loading) continue;
        ad->state_ = Advert::State::Loaded;
        plain = ad->loaded_;
        break;
      case Event::FailedToLoad:
        if (p.generation != ad->loadGeneration_ || ad->state_ != Advert::State::Loading) continue;
        ad->state_ = Advert::State::Failed;
        withMessage = ad->failedToLoad_;
        break;
      case Event::Opening: plain = ad->opening_; break;
      case Event::FailedToShow: withMessage = ad->failedToShow_; break;
      case Event::EarnedReward:
        ++counters.rewards;
        earned = ad->earned_;
        break;
      case Event::Closed:
        if (showing_ != ad) continue;
        // The screen is freed before the handlers run, so a closed handler can show the next
        // advert at once.
        showing_.reset();
        ad->state_ = Advert::State::Done;
        ++counters.closed[static_cast<int>(ad->kind_)];
        plain = ad->closed_;
        break;
    }
    const Reward reward{settings.rewardType, settings.rewardAmount};
    lk.unlock();
    for (auto& h : plain) h();
    for (auto& h : withMessage) h(p.message);
    for (auto& h : earned) h(reward);
    // If the owner has let go, this is where the advert is destroyed, so it happens before the
    // lock is taken again.
    ad.reset();
    lk.lock();
  }
}

// ---------------------------------------------------------------------------------------------
// AdsSystem

AdsSystem::AdsSystem(Settings settings, Options options)
    : settings_(settings), options_(options), core_(std::make_shared<Core>(std::move(settings), options)) {}

// Adverts share the core and may outlive this object, so it is stopped here and not left to its
// own destructor.
AdsSystem::~AdsSystem() { core_->Stop(); }

void AdsSystem::BeginFrame() { Advance(Time::unscaledTime()); }

void AdsSystem::Advance(double now) { core_->Advance(now); }

void AdsSystem::Initialize(const std::string& appId) {
  std::lock_guard lk(core_->m);
  if (appId.empty()) {
    Log::Error("adverts: initialised without an application id; every load will fail");
    return;
  }
  core_->appId = appId;
  // Load tests this when it is called: a request made earlier still fails, even if its event comes
  // due later.
  core_->initialized = true;
}

bool AdsSystem::initialized() const {
  std::lock_guard lk(core_->m);
  return core_->initialized;
}

const std::string& AdsSystem::appId() const {
  std::lock_guard lk(core_->m);
  return core_->appId;
}

std::shared_ptr<InterstitialAd> AdsSystem::CreateInterstitial(const std::string& unitId) {
  auto ad = std::make_shared<InterstitialAd>(core_, unitId);
  // Only the owning pointer can supply this weak one, which Show and Schedule rely on to reach the
  // advert.
  ad->self_ = ad;
  return ad;
}

std::shared_ptr<RewardedAd> AdsSystem::CreateRewarded(const std::string& unitId) {
  auto ad = std::make_shared<RewardedAd>(core_, unitId);
  ad->self_ = ad;
  return ad;
}

std::optional<Overlay> AdsSystem::overlay() const { return core_->overlay(); }

void AdsSystem::DrawOverlay(UiDrawBuilder& builder, UiDrawList& out, int width, int height) const {
  if (const auto o = overlay()) DrawAdOverlay(*o, settings_.duration, builder, out, width, height);
}

// While an advert is up the answer is true wherever the point lies, so the caller can keep the
// click from what is underneath. Close checks the time again under its own lock.
bool AdsSystem::Click(const Vector2& point) {
  std::optional<Overlay> o = overlay();
  if (!o) return false;
  if (o->closable && o->closeButton.Contains(point)) Close();
  return true;
}

bool AdsSystem::Close() { return core_->Close(); }

Counters AdsSystem::counters() const {
  std::lock_guard lk(core_->m);
  return core_->counters;
}

std::thread::id AdsSystem::eventThread() const { return core_->eventThread; }

}  // namespace sd::ads
