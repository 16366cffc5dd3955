#pragma once
// The advert stand-in as a system the program installs with its settings:
//
//   World::Get().Install<ads::AdsSystem>({order::kAdverts}, settings, ads::Options{seed, true});
//
// The SDK keeps its own clock, which the system moves to the frame's unscaled time at the start of
// every frame; its thread then raises every event that has come due and the frame goes on once it
// has. So an event is raised on the SDK's thread in the frame it comes due, and work its handler
// posts to the main thread runs at the start of the next frame — the same frames on every run.
//
// A shown advert is a full-screen overlay, drawn over everything else in the frame (the system is
// a UiOverlay), that the desktop clicks through Click(). An interstitial stays until its close
// control is used (it works once closableAfter seconds have passed); a rewarded video counts down
// its duration, pays the reward and closes. With selfClosing (the simulator) an interstitial closes
// by itself after the duration too.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/ads/AdSettings.h"
#include "engine/ads/Adverts.h"
#include "engine/core/Math.h"
#include "engine/core/System.h"
#include "engine/ui/UiOverlay.h"

namespace sd::ads {

struct Options {
  std::uint64_t seed = 0;    // decides which loads fill
  bool selfClosing = false;  // interstitials close by themselves after the duration
  bool ownThread = true;     // false where the platform has no threads: events are raised in Advance
};

// A rectangle in screen fractions, x and y from the bottom-left corner.
struct ScreenBox {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(const Vector2& p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
};

// What the screen shows while an advert is up.
struct Overlay {
  AdKind kind = AdKind::Interstitial;
  std::string unitId;
  std::uint64_t showId = 0;  // one number per show, rising
  double elapsed = 0;        // seconds on screen
  // Seconds until it ends by itself: the rewarded countdown, a self-closing interstitial's time
  // left; negative when it waits for the user.
  double remaining = -1;
  bool closable = false;  // the close control works now
  double closableIn = 0;  // seconds until it does (interstitials)
  ScreenBox closeButton;  // where the close control is drawn and clicked
  std::string caption;    // the line the overlay shows
};

// Counts since the system was installed, for tools that watch the game.
struct Counters {
  std::uint64_t shown[2] = {0, 0};
  std::uint64_t closed[2] = {0, 0};
  std::uint64_t rewards = 0;
  std::uint64_t loadsRequested = 0;
};

class AdsSystem : public System, public UiOverlay {
 public:
  static constexpr std::string_view kName = "adverts";

  explicit AdsSystem(Settings settings, Options options = {});
  ~AdsSystem() override;

  void BeginFrame() override;
  // Moves the SDK's clock to `now` (seconds) and returns once every event due by then was raised.
  void Advance(double now);

  // Loads requested before the SDK is initialised fail.
  void Initialize(const std::string& appId);
  bool initialized() const;
  const std::string& appId() const;

  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId);
  std::shared_ptr<RewardedAd> CreateRewarded(const std::string& unitId);

  const Settings& settings() const { return settings_; }
  const Options& options() const { return options_; }

  std::optional<Overlay> overlay() const;
  // Draws the advert on show, if any, over the interface (see AdOverlay.h).
  void DrawOverlay(UiDrawBuilder& builder, UiDrawList& out, int width, int height) const override;
  // A click at `point` (screen fractions): closes the overlay when it lands on a working close
  // control. True when the click was on the overlay at all (it covers the whole screen).
  bool Click(const Vector2& point);
  // The close control; false while it does not work yet or for a rewarded video.
  bool Close();

  Counters counters() const;
  // The thread events are raised on.
  std::thread::id eventThread() const;

 private:
  Settings settings_;
  Options options_;
  std::shared_ptr<Core> core_;
};

}  // namespace sd::ads
