// The programs' one start-up, and the advert's claim on the finger.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "apps/common/AdvertPress.h"
#include "apps/common/Boot.h"
#include "engine/ads/AdsSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/TextTable.h"
#include "game/menus/DontDestroy.h"

namespace {

// Booting sets up state shared by the whole process, so it is reset on both sides of a test:
// before, against leftovers from other suites, and after, for the suites that follow.
class StartUp : public ::testing::Test {
 protected:
  void SetUp() override { sd::ResetAll(); }
  void TearDown() override { sd::ResetAll(); }

  // The common start of the boots here; a test changes only the fields it is about. The own step
  // puts the preferences in memory, so a run does not depend on what an earlier one saved.
  static sd::BootOptions Options() {
    sd::BootOptions o;
    o.own = [](std::string&) {
      sd::PlayerPrefs::SetBackend(std::make_unique<sd::MemoryPrefs>());
      return true;
    };
    // The 3 is the seed, read back below through options().seed.
    o.advertRun = sd::ads::Options{3, true};
    return o;
  }
};

TEST_F(StartUp, BootsAsAFreshLaunchWithTheRunsAdvertsAndTheSystemsLanguage) {
  sd::BootOptions o = Options();
  o.locale = "es_ES.UTF-8";  // the tables come with the settings: the language is picked after them
  o.adverts.fillRate = 0;
  const sd::Booted booted = sd::Boot(std::move(o));
  ASSERT_TRUE(booted) << booted.error;
  // Boot hands back the system the world holds, not a second one beside it.
  EXPECT_EQ(booted.adverts, sd::World::Get().Find<sd::ads::AdsSystem>());
  EXPECT_EQ(booted.adverts->settings().fillRate, 0) << "the run's changes to ads.json";
  EXPECT_EQ(booted.adverts->options().seed, 3u);
  EXPECT_EQ(sd::TextTable::language(), "es");
  EXPECT_EQ(sd::SceneManager::activeBuildIndex(), 0);
}

TEST_F(StartUp, ALevelStartsOnItsOwnAfterTheStartScenesRoot) {
  sd::BootOptions o = Options();
  o.firstScene = 2;
  const sd::Booted booted = sd::Boot(std::move(o));
  ASSERT_TRUE(booted) << booted.error;
  // Checked before any Step: the root must exist by the time Boot returns. The second check, after
  // the Step, shows that it outlives the change to scene 2.
  EXPECT_TRUE(DontDestroy::Instance) << "the start scene's persistent root comes first";
  sd::World::Get().Step(1.0 / 60);
  EXPECT_EQ(sd::SceneManager::activeBuildIndex(), 2);
  EXPECT_TRUE(DontDestroy::Instance);
}

// The two cases stop at different stages: an own step that returns false gives failure 1, and a
// first scene of 999 gives failure 2. The error is searched for a fragment, so its wording may
// change as long as it still names the cause.
TEST_F(StartUp, AFailureSaysWhatFailedAndStopsThere) {
  struct Case {
    const char* what;
    bool ownFails;
    int firstScene;
    int failure;
    const char* error;
  };
  for (const Case& c : {Case{"the program's own systems", true, 0, 1, "no drawing surface"},
                        Case{"the first scene", false, 999, 2, "999"}}) {
    SCOPED_TRACE(c.what);
    // The fixture resets only around the whole test, so the second case needs its own clean start
    // after the first boot.
    sd::ResetAll();
    sd::BootOptions o = Options();
    if (c.ownFails)
      o.own = [](std::string& error) {
        error = "no drawing surface";
        return false;
      };
    o.firstScene = c.firstScene;
    const sd::Booted booted = sd::Boot(std::move(o));
    EXPECT_FALSE(booted);
    EXPECT_EQ(booted.failure, c.failure);
    EXPECT_NE(booted.error.find(c.error), std::string::npos) << booted.error;
    EXPECT_EQ(booted.adverts, nullptr);
    if (c.ownFails) {
      EXPECT_FALSE(sd::World::Get().Find<sd::ads::AdsSystem>()) << "nothing after the failure";
    }
  }
}

// An interstitial on screen from the start of second 1, its close control working from second 2
// (the bottom-left corner of the screen is (0, 1) in the window's pixels, y down).
class AdvertOnScreen : public ::testing::Test {
 protected:
  // Advance takes the time on the clock, not a step, so the values passed in a test must rise.
  // Shown at 1 with closableAfter 1, the advert can be closed from 2, and a duration of 100 keeps
  // it from ending by itself meanwhile. With no latency, the advance to 0.5 is enough for the load
  // to be done before Show.
  void SetUp() override {
    sd::ads::Settings s;
    s.appId = "app";
    s.interstitialUnit = "inter";
    s.rewardedUnit = "video";
    s.loadLatency = 0;
    s.closableAfter = 1;
    s.duration = 100;
    ads = std::make_unique<sd::ads::AdsSystem>(s);
    ads->Initialize("app");
    ad = ads->CreateInterstitial("inter");
    ad->LoadAd(sd::ads::Request::Default());
    ads->Advance(0.5);
  }
  void Show() {
    ad->Show();
    ads->Advance(1);
    ASSERT_TRUE(ads->overlay());
    ads->Advance(2);
    ASSERT_TRUE(ads->overlay()->closable);
  }
  // Where the close control is, in the pixels of a 200 × 100 window.
  void CloseAt(double& x, double& y) const {
    // The box is in fractions of the screen with y up, so its centre is scaled to the window and y
    // is flipped: a centre at (0.5, 0.25) becomes pixel (100, 75).
    const sd::ads::ScreenBox b = ads->overlay()->closeButton;
    x = (b.x + b.width / 2) * 200;
    y = (1 - (b.y + b.height / 2)) * 100;
  }
  std::unique_ptr<sd::ads::AdsSystem> ads;
  std::shared_ptr<sd::ads::InterstitialAd> ad;
};

TEST_F(AdvertOnScreen, APressGoesToTheAdvertAndTheGameSeesTheFingerUpUntilItHasGone) {
  sd::AdvertPress press;
  EXPECT_TRUE(press.Pass(ads.get(), true, 10, 10, 200, 100)) << "no advert: the finger reaches the game";
  EXPECT_TRUE(press.Pass(nullptr, true, 10, 10, 200, 100)) << "no advert service";
  Show();
  double x = 0, y = 0;
  CloseAt(x, y);
  // The finger has been down since the calls above, so this is the same hold and not a new press,
  // although it is now over the control.
  EXPECT_FALSE(press.Pass(ads.get(), true, x, y, 200, 100)) << "held on from before the advert";
  ads->Advance(2.1);
  EXPECT_TRUE(ads->overlay()) << "a finger held on is no press on the close control";
  // Lifting the finger ends the old hold; without this call the next one would still count as held
  // on.
  EXPECT_FALSE(press.Pass(ads.get(), false, x, y, 200, 100));
  EXPECT_FALSE(press.Pass(ads.get(), true, x, y, 200, 100));
  ads->Advance(2.2);
  EXPECT_FALSE(ads->overlay()) << "a new press on the close control closes it";
  EXPECT_TRUE(press.Pass(ads.get(), true, x, y, 200, 100)) << "the advert has gone";
}

TEST_F(AdvertOnScreen, APressBesideTheCloseControlOrOnAnEmptyWindowClosesNothing) {
  Show();
  double x = 0, y = 0;
  CloseAt(x, y);
  sd::AdvertPress press;
  EXPECT_FALSE(press.Pass(ads.get(), true, 100, 50, 200, 100));
  // The finger is lifted over the close control, which is no press there, and the next call then
  // starts a new one.
  EXPECT_FALSE(press.Pass(ads.get(), false, x, y, 200, 100));
  // A window of 0 by 0 pixels gives no place on the screen to press, yet the finger is still kept
  // from the game while the advert is up.
  EXPECT_FALSE(press.Pass(ads.get(), true, x, y, 0, 0)) << "a minimised window";
  ads->Advance(2.1);
  EXPECT_TRUE(ads->overlay());
}

}  // namespace
