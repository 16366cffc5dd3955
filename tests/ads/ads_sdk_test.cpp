// The advert SDK stand-in: loads that fill or fail after their latency, shows as overlays, events
// raised on the SDK's own thread in the frame they come due, settings and their overrides.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/ads/AdsSystem.h"

namespace {

using namespace sd::ads;

// By default a load always fills, so each test passes only the values it depends on. The reward
// amount of 7 comes back later in the event text "reward coins 7".
Settings Config(double fill = 1, double latency = 0.5, double duration = 2, double closable = 1) {
  Settings s;
  s.appId = "app";
  s.interstitialUnit = "inter";
  s.rewardedUnit = "video";
  s.fillRate = fill;
  s.loadLatency = latency;
  s.duration = duration;
  s.closableAfter = closable;
  s.rewardAmount = 7;
  return s;
}

// What the handlers saw, in order, and on which thread.
struct Seen {
  // Handlers add events on the SDK's thread while the test thread takes them, so both sides lock.
  std::mutex m;
  std::vector<std::string> events;
  std::vector<std::thread::id> threads;
  void Add(const std::string& e) {
    std::lock_guard lk(m);
    events.push_back(e);
    threads.push_back(std::this_thread::get_id());
  }
  // Empties the events so that the next check sees only newer ones. The thread ids stay, so the
  // two lists match index by index only until a Take has removed something.
  std::vector<std::string> Take() {
    std::lock_guard lk(m);
    auto out = events;
    events.clear();
    return out;
  }
};

// The handlers hold seen by reference, so it must outlive every event that can still arrive,
// including those raised after the advert object itself was dropped.
void Watch(Advert& ad, Seen& seen) {
  ad.OnAdLoaded([&seen] { seen.Add("loaded"); });
  ad.OnAdFailedToLoad([&seen](const std::string& m) { seen.Add("failed to load: " + m); });
  ad.OnAdOpening([&seen] { seen.Add("opening"); });
  ad.OnAdFailedToShow([&seen](const std::string& m) { seen.Add("failed to show: " + m); });
  ad.OnAdClosed([&seen] { seen.Add("closed"); });
}
// The cast selects the Advert overload; without it the call would pick this function again and
// recurse without end.
void Watch(RewardedAd& ad, Seen& seen) {
  Watch(static_cast<Advert&>(ad), seen);
  ad.OnUserEarnedReward(
      [&seen](const Reward& r) { seen.Add("reward " + r.type + " " + std::to_string(r.amount)); });
}

using V = std::vector<std::string>;

// Refusals that could be known at once, such as a missing unit id, are also expected only after
// the latency, so callers meet one timing for success and failure.
TEST(AdsSdk, LoadsFillOrFailAfterTheLatencyOnTheSdkThread) {
  struct Case {
    double fill;
    bool initialise;
    std::string unit;
    V expected;
  } cases[] = {
      {1, true, "inter", {"loaded"}},
      {0, true, "inter", {"failed to load: no fill"}},
      {1, false, "inter", {"failed to load: the advert SDK is not initialised"}},
      {1, true, "", {"failed to load: no unit id"}},
  };
  for (const Case& c : cases) {
    AdsSystem ads(Config(c.fill, 0.5));
    if (c.initialise) ads.Initialize("app");
    Seen seen;
    auto ad = ads.CreateInterstitial(c.unit);
    Watch(*ad, seen);
    ad->LoadAd(Request::Default());
    // Advance takes the absolute time, not a step: a load asked for at 0 with latency 0.5 is still
    // pending at 0.49 and due at exactly 0.5.
    ads.Advance(0.49);
    EXPECT_TRUE(seen.Take().empty()) << "nothing before the latency";
    EXPECT_FALSE(ad->IsLoaded());
    ads.Advance(0.5);
    EXPECT_EQ(seen.events, c.expected);
    EXPECT_EQ(ad->IsLoaded(), c.expected[0] == "loaded");
    for (auto id : seen.threads) {
      EXPECT_NE(id, std::this_thread::get_id()) << "events come from the SDK's thread";
      EXPECT_EQ(id, ads.eventThread());
    }
  }
}

TEST(AdsSdk, ARewardedVideoCountsDownPaysAndCloses) {
  AdsSystem ads(Config(1, 0, 3));
  ads.Initialize("app");
  Seen seen;
  auto ad = ads.CreateRewarded("video");
  Watch(*ad, seen);
  ad->LoadAd(Request::Default());
  ads.Advance(0);
  ASSERT_TRUE(ad->IsLoaded());
  // Drops the "loaded" event, so the next Take holds only what Show causes.
  seen.Take();

  ad->Show();
  EXPECT_FALSE(ad->IsLoaded()) << "an advert shows once";
  auto o = ads.overlay();
  ASSERT_TRUE(o);
  EXPECT_EQ(o->kind, AdKind::Rewarded);
  EXPECT_FALSE(o->closable);
  EXPECT_FALSE(ads.Close()) << "a video is watched to its end";
  ads.Advance(1);
  EXPECT_EQ(seen.Take(), V{"opening"});
  // Shown at 0 for 3 seconds, the video has 3 - 1 = 2 seconds left at time 1, and the caption
  // counts the same number.
  EXPECT_DOUBLE_EQ(ads.overlay()->remaining, 2);
  EXPECT_EQ(ads.overlay()->caption, "Reward in 2");
  ads.Advance(2.99);
  EXPECT_TRUE(seen.Take().empty());
  ads.Advance(3);
  // The reward must come before the close, so a close handler can already tell whether it was
  // earned. The video ends by itself at 3, with no call to Close.
  EXPECT_EQ(seen.Take(), (V{"reward coins 7", "closed"}));
  EXPECT_FALSE(ads.overlay());
  EXPECT_EQ(ads.counters().rewards, 1u);

  // A used advert is no longer loaded either, but the message must tell this case from one that
  // never loaded.
  ad->Show();
  ads.Advance(3.1);
  EXPECT_EQ(seen.Take(), V{"failed to show: the advert was already shown"});
}

TEST(AdsSdk, AnInterstitialClosesByItsControlOnceItWorks) {
  // The flag decides what happens when the duration runs out. Shown at 10 with a duration of 5 and
  // a control that works after 2, the advert can be closed from 12 and, if self-closing, ends at
  // 15.
  for (bool selfClosing : {false, true}) {
    AdsSystem ads(Config(1, 0, 5, 2), Options{0, selfClosing});
    ads.Initialize("app");
    Seen seen;
    auto ad = ads.CreateInterstitial("inter");
    Watch(*ad, seen);
    ad->LoadAd(Request::Default());
    ads.Advance(10);
    seen.Take();
    ad->Show();
    ads.Advance(11);
    EXPECT_EQ(seen.Take(), V{"opening"});
    // A copy, because the button's position is needed again after the overlay has gone.
    const Overlay o = *ads.overlay();
    EXPECT_FALSE(o.closable);
    EXPECT_DOUBLE_EQ(o.closableIn, 1);
    const sd::Vector2 onClose(o.closeButton.x + o.closeButton.width / 2,
                              o.closeButton.y + o.closeButton.height / 2);
    // The control is hit at 11, a second too early: the click is swallowed, yet the overlay must
    // still be there at 12.
    EXPECT_TRUE(ads.Click(onClose)) << "the overlay takes every click";
    ads.Advance(12);
    EXPECT_TRUE(ads.overlay()->closable);
    EXPECT_TRUE(ads.Click({0.5f, 0.5f}));
    ads.Advance(12.5);
    EXPECT_TRUE(ads.overlay()) << "a click beside the control closes nothing";
    if (selfClosing) {
      // The end at 15 less the current 12.5 leaves 2.5.
      EXPECT_DOUBLE_EQ(ads.overlay()->remaining, 2.5);
      ads.Advance(15);
    } else {
      // The value is negative at 12.5 already, before the 5 seconds are over, so it marks an
      // overlay without an end rather than time overrun.
      EXPECT_LT(ads.overlay()->remaining, 0) << "it waits for the user";
      ads.Advance(100);
      EXPECT_TRUE(ads.overlay());
      EXPECT_TRUE(ads.Click(onClose));
      // The click has begun the closing, so a second request is refused and just one "closed"
      // event follows.
      EXPECT_FALSE(ads.Close()) << "closing already";
      ads.Advance(100);
    }
    EXPECT_EQ(seen.Take(), V{"closed"});
    EXPECT_FALSE(ads.overlay());
    EXPECT_FALSE(ads.Click(onClose)) << "no overlay, no click taken";
  }
}

TEST(AdsSdk, OneAdvertOnScreenAndOnlyALoadedOne) {
  AdsSystem ads(Config(1, 0, 5));
  ads.Initialize("app");
  Seen a, b;
  auto first = ads.CreateInterstitial("inter");
  auto second = ads.CreateRewarded("video");
  Watch(*first, a);
  Watch(*second, b);
  // Showing too early fails but does not use the advert up: the same object loads normally
  // afterwards.
  second->Show();
  ads.Advance(0);
  EXPECT_EQ(b.Take(), V{"failed to show: the advert is not loaded"});
  first->LoadAd(Request::Default());
  second->LoadAd(Request::Default());
  ads.Advance(0.1);
  first->Show();
  // This advert is loaded by now, so the refusal can only be about the one already on screen.
  second->Show();
  ads.Advance(0.2);
  EXPECT_EQ(a.Take(), (V{"loaded", "opening"}));
  EXPECT_EQ(b.Take(), (V{"loaded", "failed to show: another advert is on screen"}));
}

TEST(AdsSdk, ADroppedAdvertTellsNothingButTheOneOnScreenStillCloses) {
  AdsSystem ads(Config(1, 1, 2), Options{0, true});
  ads.Initialize("app");
  Seen seen;
  auto loading = ads.CreateInterstitial("inter");
  Watch(*loading, seen);
  loading->LoadAd(Request::Default());
  // Dropped at 0 while its load is due at 1, so by 5 the pending result must have vanished
  // silently.
  loading.reset();
  ads.Advance(5);
  EXPECT_TRUE(seen.Take().empty());

  auto shown = ads.CreateInterstitial("inter");
  Watch(*shown, seen);
  shown->LoadAd(Request::Default());
  // Asked for at 5 with a latency of 1, the load is due at 6; shown then for 2 seconds, the advert
  // closes itself at 8 although its owner has let go of it.
  ads.Advance(6);
  shown->Show();
  shown.reset();  // replaced by its owner while on screen
  ads.Advance(8);
  EXPECT_EQ(seen.Take(), (V{"loaded", "opening", "closed"}));
}

TEST(AdsSdk, TheSameSeedFillsTheSameRequests) {
  // Makes 40 requests at a fill rate of one half and writes 1 for a fill and 0 for none, so two
  // runs can be compared as strings.
  auto pattern = [](std::uint64_t seed) {
    AdsSystem ads(Config(0.5, 0), Options{seed});
    ads.Initialize("app");
    std::string out;
    for (int i = 0; i < 40; ++i) {
      auto ad = ads.CreateRewarded("video");
      ad->LoadAd(Request::Default());
      // The clock moves on with each request, and the zero latency makes the load due before
      // IsLoaded is read.
      ads.Advance(i);
      out += ad->IsLoaded() ? '1' : '0';
    }
    return out;
  };
  EXPECT_EQ(pattern(3), pattern(3));
  EXPECT_NE(pattern(3), pattern(4));
  // A run of equal digits would also repeat itself, so both outcomes have to occur.
  const std::string p = pattern(3);
  EXPECT_NE(p.find('1'), std::string::npos);
  EXPECT_NE(p.find('0'), std::string::npos);
}

TEST(AdsSdk, WithoutAThreadEventsAreRaisedInAdvance) {
  // The third option turns the SDK's thread off, so handlers run inside Advance on the caller's
  // own thread.
  AdsSystem ads(Config(1, 0), Options{0, false, false});
  ads.Initialize("app");
  Seen seen;
  auto ad = ads.CreateInterstitial("inter");
  Watch(*ad, seen);
  ad->LoadAd(Request::Default());
  ads.Advance(0);
  EXPECT_EQ(seen.events, V{"loaded"});
  EXPECT_EQ(seen.threads[0], std::this_thread::get_id());
}

TEST(AdsSdk, SettingsNameTheFileAndTheField) {
  const std::string ids = R"("appId": "a", "interstitialUnit": "i", "rewardedUnit": "r")";
  struct Case {
    std::string body;
    std::string error;  // empty: accepted
  } cases[] = {
      {"{" + ids + "}", ""},
      {"{" + ids + R"(, "fillRate": 0.25, "loadLatency": 0, "duration": 1, "closableAfter": 0})", ""},
      {R"({"appId": "a", "interstitialUnit": "i"})", "ads.json: \"rewardedUnit\" is missing"},
      {R"({"appId": "", "interstitialUnit": "i", "rewardedUnit": "r"})",
       "ads.json: \"appId\" must be a non-empty"},
      {"{" + ids + R"(, "fillRate": 1.5})", "ads.json: \"fillRate\" must be a number from 0 to 1, found 1.5"},
      {"{" + ids + R"(, "duration": 0})", "ads.json: \"duration\" must be seconds above 0"},
      {"{" + ids + R"(, "loadLatency": "1"})", "ads.json: \"loadLatency\" must be seconds"},
      {"{" + ids + R"(, "fill": 1})", "ads.json: unknown key \"fill\""},
      {"{" + ids + R"(, "interstitialAfterLevel": 3, "interstitialInterval": 90})", ""},
      {"{" + ids + R"(, "interstitialInterval": -5})", "ads.json: \"interstitialInterval\" must be seconds"},
      {"[1]", "ads.json: expected an object"},
  };
  for (const Case& c : cases) {
    std::string error;
    auto s = Settings::FromJsonText(c.body, "ads.json", error);
    if (c.error.empty()) {
      EXPECT_TRUE(s) << c.body << ": " << error;
    } else {
      EXPECT_FALSE(s) << c.body;
      // Searching backwards from position 0 can only match at the start, so the table may give
      // just the beginning of a message.
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
  }
  std::string error;
  // Reads the real settings file, so changing its level or interval means changing the
  // expectations below too.
  auto shipped = Settings::Load("ads.json", error);
  ASSERT_TRUE(shipped) << error;
  EXPECT_FALSE(shipped->appId.empty());
  EXPECT_EQ(shipped->interstitialAfterLevel, 3) << "no interstitial before level 3 is finished";
  EXPECT_EQ(shipped->interstitialInterval, 90);
}

TEST(AdsSdk, OverridesChangeOnlyThePartsGiven) {
  std::string error;
  auto o = Overrides::Parse("duration=1,fill=0.5,every=30", error);
  ASSERT_TRUE(o) << error;
  // Latency 0.7 and level 3 are not named in the text and must survive, while the duration has to
  // drop from 9 to 1.
  Settings s = Config(1, 0.7, 9);
  s.interstitialAfterLevel = 3;
  o->ApplyTo(s);
  EXPECT_EQ(s.fillRate, 0.5);
  EXPECT_EQ(s.loadLatency, 0.7);
  EXPECT_EQ(s.duration, 1);
  EXPECT_EQ(s.interstitialInterval, 30);
  EXPECT_EQ(s.interstitialAfterLevel, 3);

  // These messages are compared whole, unlike those of the settings file. When a good part comes
  // first, as in "fill=1,latency=x", the error must quote the part that failed.
  struct Bad {
    const char* text;
    const char* error;
  } bad[] = {
      {"fill=2", "part 'fill=2': fill must be a fill rate from 0 to 1, not '2'"},
      {"fill=1,latency=x", "part 'latency=x': latency must be seconds from 0 to 3600, not 'x'"},
      {"duration=0", "part 'duration=0': duration must be seconds above 0, at most 3600, not '0'"},
      {"fill=1,,latency=1", "part '' must read name=value (fill, latency, duration, after or every)"},
      {"speed=1", "part 'speed=1': unknown name 'speed' (fill, latency, duration, after or every)"},
      {"fill=1,fill=0", "part 'fill=0': fill is given twice"},
      {"after=2.5", "part 'after=2.5': after must be a whole number of levels from 0 to 1000, not '2.5'"},
      {"every=-1", "part 'every=-1': every must be seconds from 0 to 86400, not '-1'"},
      {"fill", "part 'fill' must read name=value (fill, latency, duration, after or every)"},
      {"", "expected fill=F,latency=S,duration=S,after=N,every=S (any of them), found nothing"},
  };
  for (const Bad& b : bad) {
    // The string is shared by all rows, so clearing it proves that the message came from this
    // Parse.
    error.clear();
    EXPECT_FALSE(Overrides::Parse(b.text, error)) << b.text;
    EXPECT_EQ(error, b.error);
  }
}

}  // namespace
