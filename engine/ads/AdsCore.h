#pragma once
// The advert SDK's shared state behind one lock, and the thread that raises its events. Internal
// to engine/ads: callers use Adverts.h and AdsSystem.h.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "engine/ads/AdSettings.h"
#include "engine/ads/AdsSystem.h"
#include "engine/ads/Adverts.h"
#include "engine/device/Pcg32.h"

namespace sd::ads {

enum class Event { Loaded, FailedToLoad, Opening, FailedToShow, EarnedReward, Closed };

class Core {
 public:
  Core(Settings settings, Options options);
  ~Core();

  // Called by the adverts, on the main thread.
  void Load(Advert& ad);
  void Show(Advert& ad);

  void Advance(double now);
  void Stop();

  std::optional<Overlay> overlay() const;
  bool Close();

  mutable std::mutex m;
  Settings settings;
  Options options;
  bool initialized = false;
  std::string appId;
  Counters counters;
  std::thread::id eventThread;

 private:
  struct Pending {
    std::weak_ptr<Advert> ad;
    Event event;
    std::string message;
    std::uint64_t generation = 0;  // the load it belongs to (load events)
  };
  // Due time, then order of scheduling.
  using Key = std::pair<double, std::uint64_t>;

  void Schedule(Advert& ad, double due, Event e, std::string message = {}, std::uint64_t generation = 0);
  // Raises every event due by the clock; `lk` holds the lock and is released around each handler.
  void RaiseDue(std::unique_lock<std::mutex>& lk);
  void Worker();

  std::map<Key, Pending> queue_;
  std::uint64_t seq_ = 0;
  double clock_ = 0;
  Pcg32 rng_;
  // The advert on screen, kept alive until it closes even when its owner drops it.
  std::shared_ptr<Advert> showing_;
  double shownAt_ = 0;
  bool closing_ = false;
  std::uint64_t showId_ = 0;

  std::condition_variable wake_, settled_;
  std::uint64_t asked_ = 0, done_ = 0;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace sd::ads
