// The game's advert service over the SDK stand-in: requests, checks, continuations, the daily
// limit, and the hand-over of every SDK event to the main thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "apps/common/Boot.h"
#include "engine/ads/AdsSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThread.h"
#include "engine/core/Reset.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/StandardSystems.h"
#include "game/services/AdmobAds.h"
#include "game/services/CheckDay.h"

namespace {

// At 0.1 s a frame the default 0.3 s load is over within five frames and the 1 s advert within
// twenty. The frame counts in the tests below rest on this step.
constexpr double kDt = 0.1;

// SetUp starts every test with adverts that fill. A test that needs another setup calls Start
// again, which resets the engine and replaces the log and the component.
class AdsService : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override { sd::ResetAll(); }

  void Start(double fill = 1, double latency = 0.3, double duration = 1, bool install = true) {
    sd::FreshStart();
    // The store has to be in place before the component is added, because its creation already
    // runs the day check. A new memory store also keeps the daily count of one test out of the
    // next.
    sd::PlayerPrefs::SetBackend(std::make_unique<sd::MemoryPrefs>());
    if (install) {
      sd::ads::Settings s;
      s.appId = "test-app";
      s.interstitialUnit = "test-inter";
      s.rewardedUnit = "test-video";
      s.fillRate = fill;
      s.loadLatency = latency;
      s.duration = duration;
      sdk = &sd::boot::InstallAdverts(s, sd::ads::Options{1, true});
    }
    // The capture opens before the component exists, so the requests logged during creation are in
    // it.
    log = std::make_unique<sd::LogCapture>();
    ads = sd::World::Get().CreateObject("Ads")->AddComponent<AdmobAds>();
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) sd::World::Get().Step(kDt);
  }
  // Index of the first log line containing `text` at or after `from`; -1 when none.
  int Line(const std::string& text, int from = 0) const {
    const auto& lines = log->lines();
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
      if (lines[static_cast<size_t>(i)].find(text) != std::string::npos) return i;
    return -1;
  }
  int Count(const std::string& text) const {
    return static_cast<int>(
        std::count_if(log->lines().begin(), log->lines().end(),
                      [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }

  sd::ads::AdsSystem* sdk = nullptr;
  AdmobAds* ads = nullptr;
  std::unique_ptr<sd::LogCapture> log;
};

TEST_F(AdsService, CreationPublishesInitialisesAndRequestsBoth) {
  EXPECT_EQ(AdmobAds::Instance.get(), ads);
  EXPECT_TRUE(sdk->initialized());
  EXPECT_EQ(sdk->appId(), "test-app");
  EXPECT_NE(Line("test-inter====> request inter False"), -1);
  EXPECT_NE(Line("test-video====> request video False"), -1);
  EXPECT_FALSE(CheckDay::LastDayPlay().empty()) << "the day check ran";
  // No frame has run yet, so the 0.3 s load cannot be over. The five frames that follow make 0.5
  // s.
  EXPECT_FALSE(ads->checkHasInterstitial());
  Frames(5);
  EXPECT_TRUE(ads->checkHasInterstitial());
  EXPECT_TRUE(ads->checkHasVideo());
  EXPECT_NE(Line("===== IsLoaded = True"), -1);
  EXPECT_NE(Line("HandleRewardedAdLoaded event received"), -1);
}

// Fails without the hand-over: a continuation run from the SDK's own thread is not on the main
// thread, and runs in the frame the event was raised rather than the next one.
TEST_F(AdsService, SdkEventsRunOnTheMainThreadInTheNextFrameInOrder) {
  Frames(5);
  struct Run {
    bool onMain;
    std::thread::id thread;
    long long frame;
  };
  // Static, so that the action can reach it without a capture. It outlives the test body, hence
  // the clear before use.
  static std::vector<Run> runs;
  runs.clear();
  ASSERT_TRUE(ads->checkHasVideo());
  ads->ShowVideoAds([] {
    runs.push_back({sd::MainThread::IsCurrent(), std::this_thread::get_id(), sd::Time::frameCount()});
    sd::Log::Info("reward action ran");
  });
  long long raisedIn = -1;
  // One frame at a time, so that the frame in which the reward counter turns 1 can be noted. The
  // bound of 30 frames, 3 s, ends the loop if no reward comes from the 1 s advert.
  for (int i = 0; i < 30 && runs.empty(); ++i) {
    Frames(1);
    if (raisedIn < 0 && sdk->counters().rewards == 1) {
      raisedIn = sd::Time::frameCount();
      EXPECT_TRUE(runs.empty()) << "raised on the SDK's thread, the action waits for the next frame";
    }
  }
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].onMain);
  EXPECT_EQ(runs[0].thread, std::this_thread::get_id());
  EXPECT_NE(runs[0].thread, sdk->eventThread());
  // If the counter turned 1 in frame 17, the action must have recorded frame 18.
  EXPECT_EQ(runs[0].frame, raisedIn + 1);
  // The reward comes before the close, whose handler asks for the next video.
  const int reward = Line("reward action ran");
  const int closed = Line("HandleRewardedAdClosed event received");
  ASSERT_NE(closed, -1);
  EXPECT_LT(reward, closed);
  EXPECT_NE(Line("test-video====> request video False", closed), -1);
  EXPECT_LT(Line("HandleRewardedAdOpening event received"), reward);
}

TEST_F(AdsService, ClosingAnInterstitialRequestsTheNextThenRunsTheActionOnce) {
  Frames(5);
  static int closes = 0;
  closes = 0;
  ASSERT_TRUE(ads->checkHasInterstitial());
  ads->ShowInterstitial([] {
    ++closes;
    sd::Log::Info("close action ran");
  });
  EXPECT_FALSE(ads->checkHasInterstitial()) << "on screen, so not loaded: a new one is asked for";
  Frames(20);
  EXPECT_EQ(closes, 1);
  const int handled = Line("HandleAdLoaded event received");
  ASSERT_NE(handled, -1);
  // The search starts at the handler's line, so the request logged at creation cannot pass for the
  // new one.
  EXPECT_LT(Line("test-inter====> request inter", handled), Line("close action ran"));
  Frames(20);
  EXPECT_EQ(closes, 1) << "once per close";
}

// Both shows come straight after creation, before any load can finish. The 30 frames then give the
// loads time to complete, so an action that had been kept would have its chance to run.
TEST_F(AdsService, WithoutALoadedAdvertAShowKeepsNothing) {
  static int ran = 0;
  ran = 0;
  ads->ShowInterstitial([] { ++ran; });
  ads->ShowVideoAds([] { ++ran; });
  Frames(30);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(sdk->counters().shown[0] + sdk->counters().shown[1], 0u);
  // A reward raised with nothing stored does nothing either.
  ads->HandleUserEarnedReward();
  EXPECT_EQ(ran, 0);
}

TEST_F(AdsService, CheckingTwiceWhileLoadingReplacesTheFirstRequest) {
  // Read after creation has made its own requests, so the difference of 2 belongs to the two
  // checks alone. With the one from creation, three video loads were asked for, and only the last
  // may report.
  const auto before = sdk->counters().loadsRequested;
  EXPECT_FALSE(ads->checkHasVideo());
  EXPECT_FALSE(ads->checkHasVideo());
  EXPECT_EQ(sdk->counters().loadsRequested, before + 2);
  Frames(10);
  EXPECT_EQ(Count("HandleRewardedAdLoaded event received"), 1) << "the dropped ones tell nothing";
}

TEST_F(AdsService, FailedLoadsAreLoggedWithTheSdkMessage) {
  // Replaces the adverts from SetUp with ones whose fill rate is 0, so each load ends in "no
  // fill".
  Start(0);
  Frames(5);
  EXPECT_NE(Line("HandleRewardedAdFailedToLoad event received with message: no fill"), -1);
  EXPECT_FALSE(ads->checkHasVideo());
  EXPECT_FALSE(ads->checkHasInterstitial());
}

TEST_F(AdsService, TheDailyLimitIsReachedOnlyPastFifteen) {
  EXPECT_EQ(ads->GetLimitVideo(), 15);
  for (auto [count, reached] : {std::pair{0, false}, {15, false}, {16, true}}) {
    // With an argument NumInDay stores the count, without one it reads it. 15 is still allowed and
    // 16 is the first count past the limit.
    CheckDay::NumInDay(count);
    log->clear();
    EXPECT_EQ(ads->CheckLimitVideo(), reached) << count;
    EXPECT_EQ(log->lines().back(), "video in day = " + std::to_string(count) + "    limitvideo = 15");
  }
}

TEST_F(AdsService, WithoutTheSdkInstalledThereAreNoAdvertsAndOneError) {
  Start(1, 0.3, 1, false);
  sd::LogCapture errors(sd::LogLevel::Error);
  EXPECT_FALSE(ads->checkHasInterstitial());
  EXPECT_FALSE(ads->checkHasVideo());
  static int ran = 0;
  ads->ShowInterstitial([] { ++ran; });
  Frames(10);
  EXPECT_EQ(ran, 0);
  // The log covers the creation, both checks and the show, so a single line means the message is
  // not repeated with each call.
  EXPECT_EQ(Count("adverts"), 1) << "one error for the missing system";
}

}  // namespace
