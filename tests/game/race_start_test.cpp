/*
 * Loads a small JSON level into the shared world, steps it frame by frame and checks how a race
 * begins and ends: menu, countdown, camera hand-over, race start, win orbit and loss camera. Most
 * tests load the level, run one frame, call StartGameMethod and then count frames to reach the
 * moment they look at. The round flags and the current manager are static, so the fixture resets
 * before and after every test, and tests that loop over cases reset again themselves. Flags such
 * as levelRepeat and IsPlayGame must be set before Load, because creation and the first frame act
 * on them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Reset.h"
#include "engine/core/Scene.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/StandardSystems.h"
#include "engine/ui/RectTransform.h"
#include "game/race/CameraFollow.h"
#include "game/race/canvasmanager.h"
#include "game/race/gamemanager.h"
#include "game/services/AudioManager.h"
#include "game/services/DataCache.h"

namespace {

using nlohmann::json;

// The smallest level that the race start needs: manager with crown, participants, two cameras,
// countdown images, a menu and a HUD.
json LevelScene(int participants) {
  json runners = json::array();
  // Player comes first and the others follow as AI1, AI2 and so on, so a runner's index in this
  // list equals the number in its name. Four participants give Player, AI1, AI2 and AI3.
  runners.push_back({{"name", "Player"}, {"tag", "Player"}, {"position", {0, 0, 0}}});
  for (int i = 1; i < participants; ++i)
    runners.push_back({{"name", "AI" + std::to_string(i)}, {"tag", "AI"}, {"position", {i, 0, 0}}});
  json scene = json::parse(R"({"objects": [
    {"name": "gamemanager", "components": [
       {"type": "gamemanager", "getSetGoImageList": ["Canvas/Get", "Canvas/Set", "Canvas/Go"], "popEffects": "Pop"}],
     "children": [{"name": "Crown"}]},
    {"name": "Pop"},
    {"name": "Canvas", "components": [{"type": "canvasmanager", "menuPanel": "Canvas/Menu", "uIPanel": "Canvas/HUD",
                                       "winPanel": "Canvas/Win", "failPanel": "Canvas/Fail"}],
     "children": [{"name": "Menu"}, {"name": "HUD", "active": false, "children": [{"name": "Bars"}]},
                  {"name": "Win"}, {"name": "Fail"},
                  {"name": "Get", "active": false}, {"name": "Set", "active": false}, {"name": "Go", "active": false}]},
    {"name": "StartCamera", "tag": "MainCamera", "position": [0, 5, -10],
     "components": [{"type": "CameraFollow", "Player": "partcipants/Player", "nextCamera": "RaceCamera", "mainCamera": true}]},
    {"name": "RaceCamera", "active": false, "position": [0, 3, -6], "rotation": {"euler": [20, 0, 0]},
     "components": [{"type": "CameraFollow", "Player": "partcipants/Player", "cameraRotate": "Orbit", "lastPos": "Final"}]},
    {"name": "Orbit", "position": [30, 3, 0]},
    {"name": "Final", "position": [30, 3, 40]}
  ]})");
  // The name must be spelled exactly as in the "partcipants/Player" paths of the two cameras
  // above, or they would look for an object that is not there.
  scene["objects"].push_back({{"name", "partcipants"}, {"children", runners}});
  // One bar for every runner, 32 units apart going down: four runners give y values of 0, -32, -64
  // and -96. The round-two test checks for the same spacing after a bar has gone.
  json bars = json::array();
  for (int i = 0; i < participants; ++i)
    bars.push_back({{"name", "Bar" + std::to_string(i)},
                    {"components", {{{"type", "RectTransform"}, {"anchoredPosition", {0, -32 * i}}}}}});
  // The indices follow the literal above: object 2 is Canvas, its child 1 is HUD and that one's
  // child 0 is Bars. Reordering the literal without changing them would hang the bars under
  // another object.
  scene["objects"][2]["children"][1]["children"][0]["children"] = bars;
  return scene;
}

class RaceStart : public ::testing::Test {
 protected:
  void SetUp() override { sd::FreshStart(); }
  void TearDown() override { sd::ResetAll(); }
  void Load(int participants = 4) {
    // A failed ASSERT leaves only this helper, not the test that called it, so after a bad load
    // the test runs on and may dereference a manager that was never made.
    auto r = sd::SceneLoader::LoadFromJson(LevelScene(participants), "level.json");
    ASSERT_TRUE(r.ok) << r.message();
  }
  // Time moves only through these steps, so a test's seconds are n * dt whatever the machine's
  // speed: 60 frames at the default are one second.
  static void Frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) sd::World::Get().Step(dt);
  }
  static gamemanager& gm() { return *gamemanager::Instance; }
  // The path must exist, since the result is dereferenced unchecked. Passing true lets the search
  // reach objects that are switched off, which is what many of these checks ask about.
  static bool Active(const char* path) { return sd::World::Get().Find(path, true)->activeInHierarchy(); }
  static CameraFollow& RaceCam() {
    return *sd::World::Get().Find("RaceCamera", true)->GetComponent<CameraFollow>();
  }
};

TEST_F(RaceStart, RoundOneWaitsOnTheMenuUntilThePlayControl) {
  Load();
  Frames(120);
  EXPECT_EQ(gm().stateGame, GameState::non);
  EXPECT_TRUE(Active("Canvas/Menu"));
  EXPECT_FALSE(Active("Canvas/Get"));
  EXPECT_FALSE(gamemanager::levelRepeat);
  EXPECT_EQ(gm().playerList.size(), 4u);
  EXPECT_EQ(gm().crownPos->name, "Crown");
  // The scene leaves Pop switched on, so finding it off shows that loading or the first frames hid
  // it.
  EXPECT_FALSE(Active("Pop"));
}

TEST_F(RaceStart, CountdownShowsThreeImagesASecondApartThenHandsOverAndStarts) {
  Load();
  Frames(1);
  gm().StartGameMethod();
  EXPECT_EQ(gm().stateGame, GameState::playing);
  EXPECT_TRUE(gamemanager::levelRepeat);  // from the countdown on
  EXPECT_FALSE(Active("Canvas/Menu"));    // step one runs inside the call
  EXPECT_TRUE(Active("Canvas/Get"));
  Frames(60);
  EXPECT_FALSE(Active("Canvas/Get"));
  EXPECT_TRUE(Active("Canvas/Set"));
  Frames(60);
  EXPECT_TRUE(Active("Canvas/Go"));
  Frames(60);
  EXPECT_FALSE(Active("Canvas/Go"));
  // The hand-over happens in the same frame's late update.
  EXPECT_FALSE(Active("StartCamera"));
  EXPECT_TRUE(Active("RaceCamera"));

  // HUD at Smooth 0.5, race at 0.7, on the race camera only.
  int hudFrame = -1, startFrame = -1;
  // Notes the first frame at which the HUD and the race start appear. The upper limits on Smooth
  // show that each came on the frame that crossed its threshold and not some frames later.
  for (int f = 1; f <= 80; ++f) {
    Frames(1);
    if (hudFrame < 0 && Active("Canvas/HUD")) {
      hudFrame = f;
      EXPECT_GE(RaceCam().Smooth, 0.5f - 1e-4f);
      EXPECT_LT(RaceCam().Smooth, 0.52f);
    }
    if (startFrame < 0 && gm().gameStart) {
      startFrame = f;
      EXPECT_GE(RaceCam().Smooth, 0.7f - 1e-4f);
      EXPECT_LT(RaceCam().Smooth, 0.72f);
    }
  }
  // Counted from the hand-over, 41 frames are about 0.68 s and 61 frames about 1.02 s; two frames
  // either way are allowed.
  EXPECT_NEAR(hudFrame, 41, 2);
  EXPECT_NEAR(startFrame, 61, 2);
  Frames(60);
  // An exact comparison, because the blend has to stop at 1 and not creep past it or only come
  // near.
  EXPECT_EQ(RaceCam().Smooth, 1.0f);
}

// The blends count seconds, not frames: a slow phone starts the race and ends the win orbit as
// soon as a fast one does.
TEST_F(RaceStart, TheHandOverAndTheWinOrbitTakeTheSameSecondsAtAnyFrameRate) {
  // Seconds counted from the hand-over for hud and start, and from setting rotate for win. A value
  // of -1 means that the moment never came.
  struct Times {
    double hud, start, win;
  };
  auto measure = [this](double fps) {
    // The lambda runs four times within one test, so it has to clear the world and the static
    // flags itself before every load.
    sd::ResetAll();
    sd::FreshStart();
    Load();
    const double dt = 1.0 / fps;
    Frames(1, dt);
    gm().StartGameMethod();
    // The limit of 5 s only keeps a hand-over that never happens from looping for ever; t is not
    // part of the result.
    double t = 0;
    while (Active("StartCamera") && t < 5) Frames(1, dt), t += dt;
    Times out{-1, -1, -1};
    // since is the time before the step, so since + dt is the time at which the change was seen.
    // The loop ends with the race start or after 3 s.
    for (double since = 0; since < 3 && out.start < 0; since += dt) {
      Frames(1, dt);
      if (out.hud < 0 && Active("Canvas/HUD")) out.hud = since + dt;
      if (gm().gameStart) out.start = since + dt;
    }
    // A fixed starting point gives the orbit the same path at every frame rate, so that the win
    // times can be compared.
    RaceCam().transform().setPosition({0, 3, 0});
    gm().rotate = true;
    for (double since = 0; since < 20 && gm().stateGame != GameState::win; since += dt) {
      Frames(1, dt);
      out.win = since + dt;
    }
    EXPECT_EQ(gm().stateGame, GameState::win) << fps << " fps";
    return out;
  };
  const Times at60 = measure(60);
  EXPECT_NEAR(at60.hud, 40 / 60.0, 2 / 60.0);
  EXPECT_NEAR(at60.start, 1.0, 2 / 60.0);
  for (double fps : {20.0, 30.0, 144.0}) {
    SCOPED_TRACE(fps);
    const Times t = measure(fps);
    // Either run can notice a moment up to one of its own frames late, so the tolerance is a frame
    // of each: at 20 fps 0.05 + 0.017, about 0.067 s. The win time gets another 0.05 s on top.
    const double frame = 1 / fps + 1 / 60.0;
    EXPECT_NEAR(t.hud, at60.hud, frame);
    EXPECT_NEAR(t.start, at60.start, frame);
    EXPECT_NEAR(t.win, at60.win, 0.05 + frame);
  }
}

TEST_F(RaceStart, APerFrameFactorIsKeptAtSixtyAndCompoundsAtOtherRates) {
  EXPECT_NEAR(PerFrameFactor(0.2f, 1 / 60.0f), 0.2f, 1e-5f);
  // A thirtieth of a second stands for two sixtieths. Each leaves 0.8 of the way, together 0.64,
  // so the factor is 0.36 and not the 0.4 that plain scaling would give.
  EXPECT_NEAR(PerFrameFactor(0.2f, 1 / 30.0f), 1 - 0.8f * 0.8f, 1e-5f);
  EXPECT_EQ(PerFrameFactor(1, 1 / 144.0f), 1.0f);
  EXPECT_EQ(PerFrameFactor(0.5f, 0), 0.0f) << "a paused frame moves nothing";
}

TEST_F(RaceStart, TheCountdownSwapsTheBackgroundMusicForTheInGameMusic) {
  // Race has playOnAwake off while Back leaves it out, so before the countdown only Back is heard.
  auto sound = json::parse(R"({"objects": [{"name": "Sound", "components": [{"type": "AudioManager",
      "audioBackGround": "Sound/Back", "audioInGame": "Sound/Race"}], "children": [
      {"name": "Back", "components": [{"type": "AudioSource", "clip": "music/background", "loop": true}]},
      {"name": "Race", "components": [{"type": "AudioSource", "clip": "music/ingame", "loop": true,
                                       "playOnAwake": false}]}]}]})");
  ASSERT_TRUE(sd::SceneLoader::LoadFromJson(sound).ok);
  Load();
  Frames(1);
  auto* back = sd::World::Get().Find("Sound/Back")->GetComponent<sd::AudioSource>();
  auto* race = sd::World::Get().Find("Sound/Race")->GetComponent<sd::AudioSource>();
  ASSERT_TRUE(back->isPlaying());
  EXPECT_FALSE(race->isPlaying());
  gm().StartGameMethod();
  EXPECT_FALSE(back->isPlaying()) << "stopped when the countdown starts";
  // The countdown lasts 180 frames. 179 stop just short of its end and two more pass it, which
  // leaves a frame for rounding in the summed time.
  Frames(179);
  EXPECT_FALSE(race->isPlaying());
  Frames(2);
  EXPECT_TRUE(race->isPlaying()) << "started when the countdown ends";
}

TEST_F(RaceStart, PlayGameFlagStartsTheCountdownAtTheFirstFrameOnce) {
  gamemanager::IsPlayGame = true;
  Load();
  Frames(1);
  EXPECT_EQ(gm().stateGame, GameState::playing);
  EXPECT_TRUE(Active("Canvas/Get"));
  // The first frame uses the flag up; left set, it would start the countdown again at the next
  // load without the menu.
  EXPECT_FALSE(gamemanager::IsPlayGame);
}

TEST_F(RaceStart, PauseFreezesTheCountdown) {
  Load();
  Frames(1);
  gm().StartGameMethod();
  // Half a second in, then 300 frames at time scale 0. Had those counted, their 5 s would have run
  // through all three images. The 31 frames afterwards bring the running time to 61 frames, just
  // past the first image's second.
  Frames(30);
  sd::Time::setTimeScale(0);
  Frames(300);
  EXPECT_TRUE(Active("Canvas/Get"));
  sd::Time::setTimeScale(1);
  Frames(31);
  EXPECT_TRUE(Active("Canvas/Set"));
}

TEST_F(RaceStart, RoundTwoRemovesTheEliminatedRunnerAndStartsWithoutMenu) {
  // destroyObject is an index into the runners: 2 takes out AI2. With 0, the index of Player,
  // nobody is removed.
  struct Case {
    int destroyObject;
    std::vector<std::string> left;
  };
  for (const Case& c : {Case{2, {"Player", "AI1", "AI3"}}, Case{0, {"Player", "AI1", "AI2", "AI3"}}}) {
    SetUp();
    // These go before Load because the list of runners is already cut down when Load returns,
    // before any frame has run.
    gamemanager::levelRepeat = true;
    gamemanager::killedno = 0;
    gamemanager::destroyObject = c.destroyObject;
    Load(4);
    std::vector<std::string> names;
    for (auto& t : gm().playerList) names.push_back(t->gameObject().name);
    EXPECT_EQ(names, c.left);
    EXPECT_EQ(gm().placesLeft(), static_cast<int>(c.left.size()) - 1);
    // The count goes up by one in both cases, even in the one where no runner was removed.
    EXPECT_EQ(gamemanager::killedno, 1);
    EXPECT_FALSE(Active("Canvas/Menu"));
    sd::Transform& bars = sd::World::Get().Find("Canvas/HUD/Bars", true)->transform();
    ASSERT_EQ(bars.childCount(), static_cast<int>(c.left.size()));
    for (int i = 0; i < bars.childCount(); ++i)  // closed up: no empty row where the bar was
      EXPECT_EQ(bars.GetChild(i)->gameObject().GetComponent<sd::RectTransform>()->anchoredPosition.y,
                -32.0f * i);
    Frames(1);  // the start camera hands over in its first late update
    EXPECT_TRUE(Active("RaceCamera"));
    Frames(70);
    EXPECT_TRUE(gm().gameStart);
    // Round two gets going without StartGameMethod, so gameStart is true while stateGame still
    // reads non. Code that asks whether the race is on cannot take one for the other.
    EXPECT_EQ(gm().stateGame, GameState::non);
  }
  // A second round-two creation without a reset keeps counting.
  SetUp();
  gamemanager::levelRepeat = true;
  gamemanager::killedno = 1;
  Load(4);
  EXPECT_EQ(gamemanager::killedno, 2);
}

TEST_F(RaceStart, CreationAndFirstFrameLogTheRoundState) {
  struct Case {
    bool levelRepeat;
    // Each line with how often it appears: the round flag comes from the manager's creation and
    // again from the canvas's first frame.
    std::vector<std::pair<std::string, int>> lines;
  };
  for (const Case& c :
       {Case{false, {{"False", 2}, {"====> False", 1}, {"StartMethor", 0}}},
        Case{
            true,
            {{"True", 2}, {"=======> destroys2", 1}, {"3", 1}, {"====> False", 1}, {"changecamera!!", 1}}}}) {
    SetUp();
    gamemanager::levelRepeat = c.levelRepeat;
    gamemanager::destroyObject = 2;
    // Opened before Load, as some of the lines are written during creation, and inside the loop,
    // so that a case counts only its own lines. Whole lines are compared, and a count of 0 means
    // that the line must not appear.
    sd::LogCapture log;
    Load(4);
    Frames(1);
    for (const auto& [text, times] : c.lines)
      EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), text), times)
          << (c.levelRepeat ? "round 2: " : "round 1: ") << text;
  }
}

TEST_F(RaceStart, WinOrbitFliesAtTenThenNineAndOpensTheWinScreenNearTheEnd) {
  Load();
  Frames(1);
  gm().StartGameMethod();
  // The countdown takes 180 frames and the race starts about 61 after it, near frame 241, so 250
  // frames land just past the start.
  Frames(250);
  ASSERT_TRUE(gm().gameStart);
  sd::Transform& cam = RaceCam().transform();
  cam.setPosition({0, 3, 0});
  gm().rotate = true;
  const double dt = 0.02;
  sd::Vector3 before = cam.position();
  Frames(1, dt);
  // At 10 units a second a frame of 0.02 s covers 0.2 units; once the timer has reached 1.9 the
  // same frame covers 0.18.
  EXPECT_NEAR(glm::length(cam.position() - before), 10 * dt, 1e-4);
  while (RaceCam().timer() < 1.9f) Frames(1, dt);
  before = cam.position();
  Frames(1, dt);
  EXPECT_NEAR(glm::length(cam.position() - before), 9 * dt, 1e-4);
  int frames = 0;
  // The limit of 500 frames, 10 s, turns an orbit that never ends into a failed assertion instead
  // of a hang.
  while (gm().stateGame != GameState::win && frames < 500) {
    Frames(1, dt);
    ++frames;
  }
  ASSERT_EQ(gm().stateGame, GameState::win);
  EXPECT_LT(sd::math::Distance(cam.position(), sd::Vector3(30, 3, 40)), 3.0f);
  EXPECT_TRUE(Active("Canvas/Win"));
  EXPECT_EQ(DataCache::NumCoin(), 150);
  Frames(10, dt);
  EXPECT_EQ(DataCache::NumCoin(), 150) << "the win screen opens once";
}

TEST_F(RaceStart, ATapDuringTheWinOrbitOpensTheWinScreenAtOnceButTheFingerHeldAtTheFinishDoesNot) {
  Load();
  Frames(1);
  gm().StartGameMethod();
  Frames(250);
  sd::Transform& cam = RaceCam().transform();
  cam.setPosition({0, 3, 0});
  // The pointer goes down before rotate is set, so during the orbit it is only held and never
  // newly pressed. Letting go must not open the screen either; only the fresh press further down
  // does.
  sd::Input::SetPointerDown(true);  // still holding as the runner arrives
  gm().rotate = true;
  Frames(10);
  sd::Input::SetPointerDown(false);
  Frames(20);
  EXPECT_NE(gm().stateGame, GameState::win);
  sd::Input::SetPointerDown(true);
  Frames(1);
  sd::Input::SetPointerDown(false);
  EXPECT_EQ(gm().stateGame, GameState::win);
  EXPECT_TRUE(Active("Canvas/Win"));
  // The orbit has run 10 + 20 + 1 frames by now, about 0.52 s.
  EXPECT_LT(RaceCam().timer(), 1.0f) << "well before the orbit would have opened it";
  const sd::Vector3 before = cam.position();
  Frames(5);
  EXPECT_GT(glm::length(cam.position() - before), 0.1f) << "the orbit flies on behind the screen";
}

// A hit shakes the following camera and lets it come back to where it follows from.
TEST_F(RaceStart, AShakeMovesTheRaceCameraAndFadesBackToTheFollowPath) {
  Load();
  Frames(1);
  gm().StartGameMethod();
  Frames(300);  // the race camera follows, settled
  sd::Transform& cam = RaceCam().transform();
  const sd::Vector3 rest = cam.position();
  CameraFollow::Shake(0.3f, 0.5f);
  // The largest offset over twelve frames is kept, because a shaking camera can be close to its
  // resting place in any single frame.
  float most = 0;
  for (int i = 0; i < 12; ++i) {
    Frames(1);
    most = std::max(most, glm::length(cam.position() - rest));
  }
  EXPECT_GT(most, 0.1f);
  // With the twelve frames above this makes 42, or 0.7 s, by which time the shake has to be over.
  Frames(30);
  EXPECT_FALSE(CameraFollow::shaking());
  EXPECT_LT(glm::length(cam.position() - rest), 1e-3f) << "no drift left behind";
}

TEST_F(RaceStart, AfterALossTheCameraClosesInWhileCirclingUntilTenUnitsAway) {
  Load(2);
  Frames(1);
  gm().StartGameMethod();
  Frames(250);
  gm().winPos = 1;  // the only place is gone
  sd::Transform& cam = RaceCam().transform();
  struct Case {
    sd::Vector3 start;
    bool moves;
  };
  // Distances are taken from the origin, where the scene puts Player. From 30 units the camera
  // closes in by 2.5 * 0.1 = 0.25 to 29.75; from 8 it is already inside the ten units and must not
  // move at all.
  for (const Case& c : {Case{{0, 0, -30}, true}, Case{{0, 0, -8}, false}}) {
    cam.setPosition(c.start);
    Frames(1, 0.1);
    const sd::Vector3 p = cam.position();
    if (c.moves) {
      EXPECT_NEAR(glm::length(p), 30 - 0.25f, 1e-3);  // closer by 2.5 u/s, distance kept by the turn
      // The angle is 0 on the negative z axis, where the camera starts, and 57.2958 turns radians
      // into degrees. 4.5 degrees in 0.1 s are 45 a second, and fabs accepts either direction.
      const float turned = std::atan2(p.x, -p.z) * 57.2958f;
      EXPECT_NEAR(std::fabs(turned), 4.5f, 0.05f);
    } else {
      EXPECT_EQ(p, c.start);
    }
  }
}

TEST_F(RaceStart, VectorSlerpTurnsTheDirectionAndInterpolatesTheLength) {
  struct Case {
    sd::Vector3 a, b;
    float t;
    sd::Vector3 want;
  };
  // Halfway from length 1 on x to length 2 on y is 45 degrees at length 1.5. Parallel vectors give
  // a plain blend, t = 7 is held at 1, and a zero vector, which has no direction, is blended in a
  // straight line: a quarter of 2 is 0.5.
  for (const Case& c : {Case{{1, 0, 0}, {0, 2, 0}, 0.5f, {1.5f * 0.7071068f, 1.5f * 0.7071068f, 0}},
                        Case{{1, 0, 0}, {3, 0, 0}, 0.5f, {2, 0, 0}}, Case{{1, 0, 0}, {0, 2, 0}, 7, {0, 2, 0}},
                        Case{{0, 0, 0}, {0, 2, 0}, 0.25f, {0, 0.5f, 0}}}) {
    const sd::Vector3 r = SlerpVector(c.a, c.b, c.t);
    EXPECT_NEAR(glm::length(r - c.want), 0, 1e-5) << c.t;
  }
}

TEST_F(RaceStart, ASecondSoundObjectRemovesItselfAndKeepsTheFirst) {
  auto scene = json::parse(R"({"objects": [{"name": "Sound", "components": [
      {"type": "AudioSource"}, {"type": "AudioManager", "audioBackGround": "Sound"}]}]})");
  ASSERT_TRUE(sd::SceneLoader::LoadFromJson(scene).ok);
  AudioManager* first = AudioManager::Instance.get();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(sd::SceneLoader::LoadFromJson(scene).ok);
  EXPECT_EQ(AudioManager::Instance.get(), first);
  int sounds = 0;
  // The comparison adds 1 for every object of that name. No frame runs after the second load, so
  // the duplicate has to be gone from the list by the time the load returns.
  for (auto* go : sd::World::Get().Objects()) sounds += go->name == "Sound";
  EXPECT_EQ(sounds, 1);
  EXPECT_TRUE(first->gameObject().dontDestroyOnLoad());
}

}  // namespace
