// The level canvas on the generated levels: the race's standings, crown and elimination, the
// results screens, the win reward and stored progress, the rewarded video, and every way on to the
// next round or level.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/common/Boot.h"
#include "engine/ads/AdsSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/StandardSystems.h"
#include "engine/spline/SplineFollower.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/menus/DontDestroy.h"
#include "game/menus/NoticePanel.h"
#include "game/menus/PanelConfirm.h"
#include "game/menus/PausePanel.h"
#include "game/menus/ShopPanel.h"
#include "game/menus/StartScene.h"
#include "game/race/SliderScript.h"
#include "game/race/canvasmanager.h"
#include "game/race/gamemanager.h"
#include "game/runners/enemyforce.h"
#include "game/runners/enemyscript.h"
#include "game/runners/playerForce.h"
#include "game/services/AdmobAds.h"
#include "game/services/CheckDay.h"
#include "game/services/DataCache.h"

namespace {

// What one round hands to the next through gamemanager's static fields. The defaults give a first
// round, and {true, 2} gives round 2 after the runner at child index 2 was eliminated.
struct Round {
  bool repeat = false;  // levelRepeat at creation: round 2
  int destroyObject = 0;
};

class LevelFlow : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override { sd::ResetAll(); }

  // A fresh run with adverts that load at once and play for a second.
  void Start(double fill = 1) {
    // Tests with a table of cases call Start once per row, so coins, progress, the daily count and
    // the advert counters begin anew each time.
    sd::FreshStart();
    sd::PlayerPrefs::SetBackend(std::make_unique<sd::MemoryPrefs>());
    std::string error;
    ASSERT_TRUE(sd::SceneManager::LoadSettings("settings.json", error)) << error;
    sd::ads::Settings s;
    s.appId = "app";
    s.interstitialUnit = "inter";
    s.rewardedUnit = "video";
    s.fillRate = fill;
    s.loadLatency = 0;
    s.duration = 1;
    sdk = &sd::boot::InstallAdverts(s, sd::ads::Options{5, true});
  }
  void Load(int level, Round r = {}) {
    // Written before the scene loads, because the round is settled while the level is being
    // created. Setting them after the load would leave the canvas in the round it was created
    // with.
    gamemanager::levelRepeat = r.repeat;
    gamemanager::destroyObject = r.destroyObject;
    std::string error;
    if (!DontDestroy::Instance) {
      // As a level started on its own: the persistent root first, with the advert service.
      ASSERT_TRUE(StartScene::EnterLevelOnItsOwn(level, error)) << error;
      // The first load of a run becomes the active scene only after a frame, while LoadNow below
      // has switched by the time it returns. Both ways then pass the same index check.
      Frames(1);
    } else {
      ASSERT_TRUE(sd::SceneManager::LoadNow(level, error)) << error;
    }
    ASSERT_EQ(sd::SceneManager::activeBuildIndex(), level);
    Frames(2);  // first frames; the adverts are loaded
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) sd::World::Get().Step(1.0 / 60);
  }
  // Frames until `done` holds, at most `seconds`.
  template <class F>
  static bool Until(F done, double seconds = 60) {
    // The condition is tested before each frame and once more after the last. A limit of 3 s is at
    // most 180 steps, and a condition that already holds costs none.
    for (int i = 0; i < seconds * 60; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  static canvasmanager& canvas() { return *canvasmanager::Instance; }
  static gamemanager& gm() { return *gamemanager::Instance; }
  static bool Shown(sd::Button* b) { return b && b->gameObject().activeSelf(); }
  static bool Shown(sd::GameObject* g) { return g && g->activeSelf(); }
  static std::string TextOf(const std::string& path) {
    // Labels are read under hidden panels too: round 2 checks menuPanel/txtLevelCur while the menu
    // is off. The path must name an object with a Text, since nothing here tests for null.
    return sd::World::Get().Find("Canvas/" + path, true)->GetComponent<sd::Text>()->text;
  }
  static sd::Button* ButtonAt(const std::string& path) {
    return sd::World::Get().Find("Canvas/" + path, true)->GetComponent<sd::Button>();
  }
  // Counts since the last Start, by kind of advert. The kind's number is the index into the
  // counters.
  std::uint64_t Shows(sd::ads::AdKind k) const { return sdk->counters().shown[static_cast<int>(k)]; }

  sd::ads::AdsSystem* sdk = nullptr;
};

TEST_F(LevelFlow, TheGeneratedLevelRacesWithStandingsCrownAndElimination) {
  Load(1);
  const int runners = gm().Particpants->childCount();
  ASSERT_EQ(runners, 5) << "level 1 races four AI runners";
  ASSERT_EQ(static_cast<int>(canvas().sliders.size()), runners) << "one bar per runner";
  for (const auto& bar : canvas().sliders) ASSERT_TRUE(bar && bar->Player);
  EXPECT_EQ(gm().crownPos->transform().parent(), &gm().Particpants->GetChild(0)->gameObject().transform())
      << "before the start the crown sits on the first bar's runner, the player";

  gm().StartGameMethod();
  // Stays down for the whole race, since nothing in this test releases it.
  sd::Input::SetPointerDown(true);  // holding all the way: hit now and then, but there
  ASSERT_TRUE(Until([] { return gm().gameStart; }, 10));
  std::vector<sd::Transform*> lastOrder;
  playerForce* finale = gm().Particpants->GetChild(0)->gameObject().GetComponent<playerForce>();
  bool crownChecked = false;
  // The standings are copied before each frame, so when the player wins, lastOrder still holds the
  // order from just before that frame, whatever the finish then does to the bars. The limit of 120
  // s of unscaled time keeps a stuck race from running on.
  while (!finale->isWin && sd::Time::unscaledTime() < 120) {
    lastOrder.clear();
    for (const auto& bar : canvas().sliders) lastOrder.push_back(bar->Player.get());
    // Checked once, ten seconds in, when the race has had time to sort the runners. The order was
    // copied just above, with no frame in between, so crown and standings belong to the same
    // moment.
    if (!crownChecked && sd::Time::unscaledTime() > 10) {
      crownChecked = true;
      EXPECT_EQ(gm().crownPos->transform().parent(), lastOrder.front()) << "the crown goes with the leader";
    }
    Frames(1);
  }
  ASSERT_TRUE(finale->isWin) << "the player reached the podium";
  ASSERT_TRUE(crownChecked);
  // The runner last in the standings of that moment is out, at once, and is the one recorded for
  // round 2.
  sd::Transform* last =
      lastOrder.back() == gm().Particpants->GetChild(0) ? lastOrder[lastOrder.size() - 2] : lastOrder.back();
  // The eliminated runner is recorded by its index among the participants. The player is never the
  // one: when the player stands last in the copied order, the runner before it is taken.
  EXPECT_EQ(gamemanager::destroyObject, last->GetSiblingIndex());
  EXPECT_TRUE(last->gameObject().GetComponent<enemyscript>()->loose);
  Until([] { return gm().stateGame == GameState::win; }, 30);
  EXPECT_EQ(last->gameObject().tag, "AI") << "the eliminated runner never takes a place";
}

// The stored progress changes only in round 2, and then to the larger of the old value and the
// level number: 0 becomes 1 for level 1, 9 stays 9, and 29 becomes 30 for level 30. Next gives way
// to Home when round 2 of level 30 is won.
TEST_F(LevelFlow, TheWinScreenPaysOnceAndStoresProgressOnlyAfterRoundTwo) {
  struct Case {
    const char* what;
    int level;
    bool round2;
    int levelNo;  // as set by the canvas, or a later level number
    int levelMaxBefore, levelMaxAfter;
    bool next;
  } cases[] = {
      {"round 1 leaves the progress alone", 1, false, 1, 0, 0, true},
      {"round 2 completes the level", 1, true, 1, 0, 1, true},
      {"a completed level never lowers it", 1, true, 1, 9, 9, true},
      {"round 1 of level 30 goes on to round 2", 1, false, 30, 29, 29, true},
      {"round 2 of level 30 completes the game", 1, true, 30, 29, 30, false},
      {"round 2 of the last level itself", 30, true, 30, 29, 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    DataCache::NumCoin(40);
    DataCache::LevelMax(c.levelMaxBefore);
    Load(c.level, {c.round2, 2});
    // Overrides the number after loading, so the small level 1 can stand in for level 30. Only the
    // last row loads level 30 itself.
    canvas().levelNo = c.levelNo;
    sd::LogCapture log;
    // The camera calls it every frame from the end of its orbit on.
    for (int i = 0; i < 5; ++i) {
      canvas().ShowWin();
      Frames(1);
    }
    // The start of 40 plus one reward of 150. Five calls that each paid would give 790.
    EXPECT_EQ(DataCache::NumCoin(), 190);
    EXPECT_EQ(DataCache::LevelMax(), c.levelMaxAfter);
    EXPECT_TRUE(log.contains("+ coind when win190"));
    EXPECT_EQ(TextOf("winPanel/txtCoinsWin"), "+150");
    EXPECT_EQ(TextOf("winPanel/txtPlace"),
              fmt::format("1st of {}", gm().playerList.size()));  // no place recorded: the first
    EXPECT_EQ(TextOf("winPanel/txtWinInfo"),
              c.round2 ? fmt::format("Level {} complete", c.levelNo) : std::string("Round 2 is next"));
    EXPECT_NE(TextOf("winPanel/txtCoinsW"), "190 <sprite=0>") << "counting up";
    // The label has had five frames and is still climbing. Forty more, about two thirds of a
    // second, bring it to the balance, which itself was stored at once.
    Frames(40);
    EXPECT_EQ(TextOf("winPanel/txtCoinsW"), "190 <sprite=0>");
    EXPECT_TRUE(Shown(canvas().winPanel));
    EXPECT_EQ(Shown(canvas().btnNext), c.next);
    EXPECT_EQ(Shown(canvas().btnHome), !c.next);
    EXPECT_TRUE(Shown(canvas().btnVideoWin)) << "a video is loaded";
    EXPECT_EQ(gm().stateGame, GameState::win);
  }
}

// Low places get an ordinal ending, as in "3rd of 3", while the seventh is written as a bare
// number, "7 of 8".
TEST(WinScreen, ThePlaceReadsAsAnOrdinalOfTheField) {
  struct Case {
    int place, of;
    const char* text;
  } cases[] = {
      {1, 4, "1st of 4"}, {2, 4, "2nd of 4"}, {3, 3, "3rd of 3"}, {5, 6, "5th of 6"}, {7, 8, "7 of 8"}};
  for (const Case& c : cases) EXPECT_EQ(canvasmanager::PlaceText(c.place, c.of), c.text);
}

TEST_F(LevelFlow, TheLossScreenOpensOnceAndShowsTheVideoOnlyWhenOneIsLoaded) {
  for (double fill : {1.0, 0.0}) {
    Start(fill);
    DataCache::NumCoin(70);
    Load(1);
    canvas().LossUI();
    EXPECT_EQ(TextOf("failPanel/txtCoinsL"), "70 <sprite=0>");
    // The balance is changed between the two calls so that a second opening would show: the label
    // would then read 80 instead of 70.
    DataCache::NumCoin(80);
    canvas().LossUI();
    EXPECT_EQ(TextOf("failPanel/txtCoinsL"), "70 <sprite=0>") << "the second call changes nothing";
    EXPECT_TRUE(Shown(canvas().failPanel));
    EXPECT_EQ(Shown(canvas().btnVideoLoss), fill > 0);
    EXPECT_EQ(DataCache::NumCoin(), 80) << "a loss pays nothing";
  }
}

TEST_F(LevelFlow, ARewardPaysCountsTheDayHidesItsButtonAndKeepsInterstitialsAway) {
  Load(1);
  gamemanager::levelRepeat = true;  // round 1's countdown started
  DataCache::NumCoin(10);
  // Both results screens are opened so that both video buttons are visible, and pressing one can
  // be seen to leave the other alone. The win also pays 150, which takes the 10 coins to 160.
  canvas().LossUI();
  canvas().ShowWin();
  ASSERT_TRUE(Shown(canvas().btnVideoWin));
  ASSERT_TRUE(Shown(canvas().btnVideoLoss));
  ButtonAt("winPanel/btnVideoWin")->Press();
  EXPECT_EQ(Shows(sd::ads::AdKind::Rewarded), 1u);
  EXPECT_EQ(DataCache::NumCoin(), 160) << "nothing before the reward";
  ASSERT_TRUE(Until([] { return DataCache::NumCoin() != 160; }, 3));
  // 160 plus the video's 500.
  EXPECT_EQ(DataCache::NumCoin(), 660);
  EXPECT_EQ(CheckDay::NumInDay(), 1);
  EXPECT_FALSE(Shown(canvas().btnVideoWin));
  EXPECT_TRUE(Shown(canvas().btnVideoLoss)) << "only the pressed button hides";
  Frames(40);  // the label counts up to the new balance
  EXPECT_EQ(TextOf("winPanel/txtCoinsW"), "660 <sprite=0>");
  EXPECT_TRUE(canvas().watchedVideo());

  Frames(3);
  // Makes sure that an interstitial is ready, so the count of 0 below is the work of the watched
  // video and not of a missing advert.
  ASSERT_TRUE(AdmobAds::Instance->checkHasInterstitial());
  canvas().OnButtonNext();
  Frames(1);
  EXPECT_EQ(Shows(sd::ads::AdKind::Interstitial), 0u) << "a watched video keeps the interstitial away";
  EXPECT_EQ(canvas().currentRound(), 2) << "the next scene came at once";
}

TEST_F(LevelFlow, AtTheDailyLimitAVideoButtonNeitherShowsNorPays) {
  // The limit is passed at 16, not at 15: with 15 counted the video still plays and pays 500, with
  // 16 nothing is shown and the notice opens.
  for (auto [counted, shows] : {std::pair{15, 1u}, {16, 0u}}) {
    Start();
    Load(1);
    CheckDay::NumInDay(counted);
    canvas().ShowWin();
    // Read after ShowWin, so the win's 150 is already in and only the video can change the
    // balance.
    const int coins = DataCache::NumCoin();
    canvas().OnButtonVideo(canvas().btnVideoWin.get());
    Frames(90);
    EXPECT_EQ(Shows(sd::ads::AdKind::Rewarded), shows) << counted;
    EXPECT_EQ(DataCache::NumCoin(), coins + (shows ? 500 : 0));
    NoticePanel& notice = *DontDestroy::Instance->noticePanel;
    EXPECT_EQ(notice.gameObject().activeSelf(), shows == 0);
    if (shows == 0) {
      EXPECT_EQ(notice.text(), "There are no more rewards today. Come back later!");
    }
  }
}

// killedno decides where Next leads. With 0 it is round 2 of the same level, and the count becomes
// 1. With 1 the level is finished, so level 2 starts at round 1 and the count goes back to 0.
TEST_F(LevelFlow, NextGoesToRoundTwoOrToTheNextLevelAfterItsInterstitial) {
  struct Case {
    int killedno;
    int level, round;
    bool levelRepeat;
    int killedAfter;
  } cases[] = {{0, 1, 2, true, 1}, {1, 2, 1, false, 0}};
  for (const Case& c : cases) {
    Start();
    Load(1);
    gamemanager::levelRepeat = true;  // round 1's countdown started
    gamemanager::killedno = c.killedno;
    gamemanager::destroyObject = 2;  // eliminated in the round just won
    // Round 2 draws the AI runners' names afresh; the eliminated runner is known by its lane.
    auto lane = [](const sd::GameObject& runner) {
      return runner.GetComponent<sd::SplineFollower>()->motion().offset.x;
    };
    const float eliminated = lane(gm().Particpants->GetChild(2)->gameObject());
    canvas().ShowWin();
    canvas().OnButtonNext();
    EXPECT_EQ(Shows(sd::ads::AdKind::Interstitial), 1u);
    // Half a second, while the advert plays for a whole one, so the old level must still be there.
    Frames(30);
    EXPECT_EQ(sd::SceneManager::activeBuildIndex(), 1) << "the level waits for the advert";
    // The win panel was open on the old canvas and is hidden on a new one, so this holds once the
    // next scene is in. canvas() looks the instance up on each call and so follows the change.
    ASSERT_TRUE(Until([] { return !canvas().winPanel->activeSelf(); }, 3));
    Frames(1);
    EXPECT_EQ(sd::SceneManager::activeBuildIndex(), c.level);
    EXPECT_EQ(canvas().levelNo, c.level);
    EXPECT_EQ(canvas().currentRound(), c.round);
    EXPECT_EQ(gamemanager::levelRepeat, c.levelRepeat);
    EXPECT_EQ(gamemanager::killedno, c.killedAfter) << "round 2's creation counts it";
    EXPECT_EQ(TextOf("menuPanel/txtLevelCur"), "Level " + std::to_string(c.level));
    EXPECT_EQ(TextOf("uIPanel/levelText"), "Race " + std::to_string(c.level));
    EXPECT_EQ(Shown(canvas().menuPanel), c.round == 1);
    // Round 2 races without the eliminated runner and its bar; the bars follow the runners.
    const int runners = gm().Particpants->childCount();
    ASSERT_EQ(static_cast<int>(canvas().sliders.size()), runners);
    // Bar i must belong to runner i. A runner removed without its bar, or the other way round,
    // would shift the pairs from that index on.
    for (int i = 0; i < runners; ++i) {
      const sd::GameObject& runner = gm().Particpants->GetChild(i)->gameObject();
      EXPECT_EQ(canvas().distanceMeter->GetChild(i)->gameObject().GetComponent<SliderScript>()->Player.get(),
                &runner.transform());
      if (c.round == 2) {
        EXPECT_NE(lane(runner), eliminated) << runner.name;
      }
    }
    if (c.round == 2) {
      // Level 1 starts with five runners, the player included, and one is out.
      EXPECT_EQ(runners, 4);
    }
  }
}

// Every way back clears the round and the elimination count. Only Replay also starts the countdown
// at once, and only the retry from the results screen goes without an interstitial.
TEST_F(LevelFlow, RestartsLeadBackToRoundOne) {
  struct Case {
    const char* what;
    void (*act)();
    bool countdownAtOnce;
    bool advert;
  } cases[] = {
      {"replay", [] { canvas().Replay(); }, true, true},
      {"restart", [] { canvas().Restart(); }, false, true},
      {"retry from the results screen", [] { canvas().MenuRetryMethod(); }, false, false},
      {"replay after a loss", [] { canvas().OnButtonReplay(); }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    Load(1);
    gm().StartGameMethod();
    gamemanager::killedno = 1;
    if (std::string(c.what) == "replay after a loss") {
      gamemanager::levelRepeat = false;  // what the loss leaves
      gamemanager::killedno = 0;
    }
    c.act();
    EXPECT_FALSE(gamemanager::levelRepeat);
    EXPECT_EQ(gamemanager::killedno, 0);
    EXPECT_EQ(gamemanager::IsPlayGame, c.countdownAtOnce);
    EXPECT_EQ(Shows(sd::ads::AdKind::Interstitial), c.advert ? 1u : 0u);
    // StartGameMethod left the old round in playing, so another state means the new scene is in.
    // Until looks between frames and so catches it even for Replay, which is back in playing after
    // the next frame.
    ASSERT_TRUE(Until([] { return gm().stateGame != GameState::playing; }, 3)) << "reloaded";
    Frames(1);
    EXPECT_EQ(canvas().currentRound(), 1);
    EXPECT_EQ(gm().stateGame, c.countdownAtOnce ? GameState::playing : GameState::non);
    EXPECT_EQ(Shown(canvas().menuPanel), !c.countdownAtOnce);
  }
}

// The meeting points with the persistent root: the pause panel, the notices, the rate prompt and
// the shop.
TEST_F(LevelFlow, ThePauseButtonFreezesTheRaceUnderThePausePanelUntilItCloses) {
  Load(1);
  gm().StartGameMethod();
  ASSERT_TRUE(Until([] { return gm().gameStart; }, 10));
  ASSERT_TRUE(Shown(canvas().uIPanel));
  // The panel belongs to the persistent root, so this reference stays good when the level under it
  // reloads.
  PausePanel& pause = *DontDestroy::Instance->pausePanel;
  ButtonAt("uIPanel/btnPause")->Press();
  EXPECT_TRUE(pause.gameObject().activeSelf());
  EXPECT_FALSE(Shown(canvas().uIPanel));
  EXPECT_EQ(sd::Time::timeScale(), 0);
  // Frames go on being stepped during the pause, yet the scaled clock must not move at all.
  const double frozen = sd::Time::time();
  Frames(30);
  EXPECT_EQ(sd::Time::time(), frozen);
  pause.Hide();
  EXPECT_TRUE(Shown(canvas().uIPanel)) << "its hide action brings the HUD back";
  EXPECT_EQ(sd::Time::timeScale(), 1);

  // Replay from the pause panel: round 1 again, with the countdown at once.
  ButtonAt("uIPanel/btnPause")->Press();
  // Kept only to be compared: a different address later means that the level was loaded again.
  gamemanager* before = &gm();
  pause.OnButtonRePlay();
  EXPECT_EQ(sd::Time::timeScale(), 1) << "time runs again before any advert or reload";
  EXPECT_TRUE(Shown(canvas().uIPanel));
  EXPECT_EQ(Shows(sd::ads::AdKind::Interstitial), 1u);
  Frames(30);
  EXPECT_EQ(&gm(), before) << "the level reloads only when the advert is closed";
  ASSERT_TRUE(Until([&] { return &gm() != before; }, 3));
  EXPECT_EQ(Shows(sd::ads::AdKind::Interstitial), 1u) << "the next one is still loading";
  Frames(1);
  EXPECT_EQ(canvas().currentRound(), 1);
  EXPECT_EQ(gm().stateGame, GameState::playing);
}

TEST_F(LevelFlow, NoticesAndTheRatePromptComeThroughThePersistentPanels) {
  Load(1);
  NoticePanel& notice = *DontDestroy::Instance->noticePanel;
  PanelConfirm& confirm = *DontDestroy::Instance->confirmPanel;
  gamemanager::levelRepeat = true;
  canvas().ShowWin();
  EXPECT_TRUE(confirm.gameObject().activeSelf()) << "the first win of the run asks for a rating";
  EXPECT_EQ(confirm.txtTitle->text, "Rate us");
  EXPECT_FALSE(notice.gameObject().activeSelf());
  confirm.Hide();

  // Called directly and not through the Next button, so two frames are enough to reach round 2.
  canvas().NextLevel();  // round 2
  Frames(2);
  ASSERT_EQ(canvas().currentRound(), 2);
  canvas().ShowWin();
  EXPECT_FALSE(confirm.gameObject().activeSelf()) << "once a run";

  // The last level completed: the all-levels notice, and Home instead of Next.
  gamemanager::levelRepeat = true;
  Load(30, {true, 2});
  canvas().ShowWin();
  EXPECT_TRUE(notice.gameObject().activeSelf());
  EXPECT_EQ(notice.text(), "Congratulations!\nYou win all level, new level comming soon.");
  EXPECT_FALSE(confirm.gameObject().activeSelf());

  // A user who accepted the prompt is not asked again in a later run.
  Start();
  // Set after Start, which empties the store, and before the win that would ask. The new run
  // matters too, as the prompt comes only once in a run.
  DataCache::CheckRated(true);
  Load(1);
  canvas().ShowWin();
  EXPECT_FALSE(DontDestroy::Instance->confirmPanel->gameObject().activeSelf());
}

// The shop has to give back the canvas as it left it, with the same results panel open and the
// other still closed, so both ways in are tried.
TEST_F(LevelFlow, TheShopFromAResultsScreenComesBackToIt) {
  for (bool isWin : {true, false}) {
    Start();
    Load(1);
    if (isWin)
      canvas().ShowWin();
    else
      canvas().LossUI();
    ShopPanel& shop = *DontDestroy::Instance->shopPanel;
    ButtonAt(isWin ? "winPanel/btnShopWin" : "failPanel/btnShopLoss")->Press();
    EXPECT_FALSE(canvas().gameObject().activeSelf()) << "the shop lies over the hidden canvas";
    EXPECT_TRUE(shop.gameObject().activeSelf());
    Frames(2);
    shop.Hide();
    EXPECT_TRUE(canvas().gameObject().activeSelf());
    EXPECT_EQ(Shown(canvas().winPanel), isWin);
    EXPECT_EQ(Shown(canvas().failPanel), !isWin);
  }
}

}  // namespace

namespace {

// The load itself succeeds, as the reader accepts a canvasmanager without its field. The error
// must be in the log after one step, naming the object, the component and the field. The capture
// is opened before the load, so it misses nothing.
TEST(LevelCanvas, ASceneWithoutTheProgressBarContainerIsAnErrorInTheLog) {
  sd::FreshStart();
  sd::LogCapture errors(sd::LogLevel::Error);
  auto r = sd::SceneLoader::LoadFromJson(
      nlohmann::json::parse(
          R"({"objects": [{"name": "Canvas", "components": [{"type": "canvasmanager"}]}]})"),
      "level.json");
  ASSERT_TRUE(r.ok) << r.message();
  sd::World::Get().Step(1.0 / 60);
  EXPECT_TRUE(errors.contains("Canvas: canvasmanager.distanceMeter is not set")) << "none seen";
  sd::ResetAll();
}

}  // namespace
