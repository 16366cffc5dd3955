// The AI runner on the course: the look-ahead ray, crouch zones, random pauses, hazard hits,
// retirement and its course events.
#include <set>

#include "tests/finale/RaceFixture.h"

namespace {

using race_fixture::RaceOptions;
using race_fixture::RaceTest;

class AiRunnerTest : public RaceTest {
 protected:
  // One AI runner (participant 1) beside the player, in lane x = 1.5; the race is on.
  void LoadRace(const RaceOptions& o = {1}) {
    Load(o);
    Frames(1);
    gm().gameStart = true;
  }
  static constexpr float kLane = 1.5f;
};

struct SeenCase {
  const char* tag;
  bool stops;
};

TEST_F(AiRunnerTest, OnlyAHazardAheadStopsTheRunnerAndAnythingElseLeavesItAsItIs) {
  for (const SeenCase c : {SeenCase{"enemy", true}, SeenCase{"Untagged", false}, SeenCase{"AI", false}}) {
    SCOPED_TRACE(c.tag);
    LoadRace();
    sd::GameObject* box = Box("Ahead", c.tag, {kLane, 1.5f, 8});
    Frames(120);
    if (!c.stops) {
      EXPECT_GT(Z(1), 12);  // ran on through it
      EXPECT_TRUE(Follower(1).follow());
      EXPECT_TRUE(Anim(1).GetBool("run"));
      EXPECT_TRUE(DustShown(1));
      continue;
    }
    // Stopped within the ray's reach (3 from the eyes), short of the box.
    EXPECT_GT(Z(1), 7.5 - 0.2 - 3 - 0.3);
    EXPECT_LT(Z(1), 7.5 - 0.2 - 3 + 0.3);
    EXPECT_FALSE(Follower(1).follow());
    EXPECT_FALSE(Anim(1).GetBool("run"));
    EXPECT_FALSE(DustShown(1));

    // The same object no longer a hazard: a stopped runner stays stopped.
    const double z = Z(1);
    box->tag = "Untagged";
    Frames(30);
    EXPECT_DOUBLE_EQ(Z(1), z);
    EXPECT_FALSE(Follower(1).follow());

    // Nothing ahead any more: off it goes.
    sd::DestroyImmediate(box);
    Frames(30);
    EXPECT_GT(Z(1), z + 1);
    EXPECT_TRUE(Anim(1).GetBool("run"));
  }
}

struct CrouchRayCase {
  const char* what;
  bool crouchZone;
  bool longRay;
  float hazardZ;  // centre of a unit box; the eyes are at z = 0.2
  int layer;
  bool stops;
};

TEST_F(AiRunnerTest, CrouchZonesLookFromBehindTheRunnerAndTheLongRayFurther) {
  const int runnerLayer = race_fixture::kRunnerLayer;
  const CrouchRayCase cases[] = {
      {"plain ray reaches 3", false, false, 3.0f, 0, true},
      {"plain ray stops short of 4", false, false, 4.5f, 0, false},
      {"plain ray sees every layer", false, false, 2.0f, runnerLayer, true},
      {"short crouch ray reaches 4.8", true, false, 4.5f, 0, true},
      {"short crouch ray stops short of 5.5", true, false, 6.0f, 0, false},
      {"short crouch ray starts 1.2 back", true, false, -1.5f, 0, false},
      {"long crouch ray reaches 6.5", true, true, 6.0f, 0, true},
      {"long crouch ray stops short of 7", true, true, 7.5f, 0, false},
      {"long crouch ray starts 3.5 back", true, true, -1.5f, 0, true},
      {"crouch ray only sees maskEnemy", true, true, 2.0f, runnerLayer, false},
  };
  for (const CrouchRayCase& c : cases) {
    SCOPED_TRACE(c.what);
    Load({1});
    Frames(1);
    if (c.crouchZone) {
      Ai(1).SetCrouchTime(c.longRay);
      Ai(1).CrouchStartMethod();
    }
    Box("Hazard", "enemy", {kLane, 1.5f, c.hazardZ})->layer = c.layer;
    gm().gameStart = true;
    Frames(1);
    EXPECT_EQ(Ai(1).sawSomething(), c.stops);
    EXPECT_EQ(Follower(1).follow(), !c.stops);
    if (c.crouchZone) {
      EXPECT_EQ(Anim(1).GetBool("crouch"), c.stops);  // ducks while it waits
    }
  }
}

TEST_F(AiRunnerTest, RandomStopsLastOneToTwoAndAHalfSecondsAndAlwaysEndWithTheDust) {
  LoadRace();
  Frames(1);
  float shortest = 10, longest = 0;
  for (int i = 0; i < 20; ++i) {
    Ai(1).RandomStop();
    EXPECT_TRUE(Ai(1).waiting());
    EXPECT_FALSE(Follower(1).follow());
    EXPECT_FALSE(Anim(1).GetBool("run"));
    EXPECT_FALSE(DustShown(1));
    const double from = sd::Time::time();
    const double z = Z(1);
    while (Ai(1).waiting() && sd::Time::time() - from < 5) Frames(1);
    const auto paused = static_cast<float>(sd::Time::time() - from);
    shortest = std::min(shortest, paused);
    longest = std::max(longest, paused);
    EXPECT_NEAR(Z(1), z, 1e-6);  // the look-ahead left it standing all along
    EXPECT_TRUE(Follower(1).follow());
    EXPECT_TRUE(Anim(1).GetBool("run"));
    EXPECT_TRUE(DustShown(1));
  }
  EXPECT_GE(shortest, 1.0f);
  EXPECT_LE(longest, 2.5f + 1.0f / 60);
  EXPECT_LT(shortest, 1.4f);
  EXPECT_GT(longest, 2.1f);

  // Even in a crawl tunnel, where running shows no dust, the end of a pause shows it.
  Ai(1).CrawlMethodStart();
  Ai(1).RandomStop();
  Seconds(2.6);
  EXPECT_TRUE(DustShown(1));
}

enum class Retire { Eliminated, LastPlaceTaken };

TEST_F(AiRunnerTest, RetiresForGoodWhenEliminatedOrWhenTheLastPlaceIsTaken) {
  for (const Retire cause : {Retire::Eliminated, Retire::LastPlaceTaken}) {
    SCOPED_TRACE(static_cast<int>(cause));
    LoadRace({2});
    Frames(10);
    ASSERT_TRUE(Follower(2).follow());
    sd::LogCapture log;
    if (cause == Retire::Eliminated)
      Ai(2).loose = true;
    else
      gm().winPos = static_cast<int>(gm().playerList.size()) - 1;
    Frames(1);
    EXPECT_TRUE(Ai(2).retired());
    EXPECT_FALSE(Follower(2).follow());
    EXPECT_FALSE(DustShown(2));
    EXPECT_TRUE(Anim(2).GetBool("loose"));
    // The only AI retiring, or the last of those that do, is the one the next round removes.
    if (cause == Retire::Eliminated) {
      EXPECT_EQ(gamemanager::destroyObject, 2);
      EXPECT_TRUE(log.contains("2"));
      EXPECT_FALSE(Ai(1).retired());
    } else {
      EXPECT_TRUE(Ai(1).retired());
      EXPECT_TRUE(gamemanager::destroyObject == 1 || gamemanager::destroyObject == 2);
    }
    const double z = Z(2);
    Ai(2).loose = false;
    gm().winPos = 0;
    Frames(60);
    EXPECT_DOUBLE_EQ(Z(2), z);
  }
}

enum class HitState { Running, Crouching, Jumping, Crawling };

struct HitCase {
  HitState state;
  const char* pose;  // the knock-down parameter
};

TEST_F(AiRunnerTest, AHazardVolumeKnocksTheRunnerDownAndSendsItToTheNamedRespawnPoint) {
  const HitCase cases[] = {{HitState::Running, "die"},
                           {HitState::Crouching, "push"},
                           {HitState::Jumping, "push"},
                           {HitState::Crawling, "die"}};
  for (const HitCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    LoadRace();
    // Low, under the look-ahead ray; its name "2" is the second respawn point (0.25 of the course).
    Box("2", "enemy", {kLane, 0.25f, 10}, {1, 0.5f, 1}, true);
    if (c.state == HitState::Crouching) Ai(1).CrouchStartMethod();
    if (c.state == HitState::Crawling) Ai(1).CrawlMethodStart();
    if (c.state == HitState::Jumping) Ai(1).JumpMethod();
    int frames = 0;
    while (!Ai(1).isHit() && frames++ < 200) Frames(1);
    ASSERT_TRUE(Ai(1).isHit());
    EXPECT_TRUE(Anim(1).GetBool(c.pose));
    EXPECT_FALSE(Anim(1).GetBool("run"));
    EXPECT_FALSE(Follower(1).follow());
    EXPECT_TRUE(Ai(1).dontMove);
    EXPECT_FALSE(Ai(1).crawl);
    EXPECT_FALSE(Ai(1).inCrouchZone());
    if (c.state == HitState::Crouching) {
      EXPECT_TRUE(Anim(1).GetBool("restart"));
    }
    if (c.state == HitState::Jumping) {
      EXPECT_TRUE(Ai(1).jump);  // the flag outlives the hit; only the pose ends
      EXPECT_FALSE(Anim(1).GetBool("jump"));
      EXPECT_FLOAT_EQ(Follower(1).followSpeed, 9.9f);
    }

    const double hitAt = sd::Time::time();
    while (Ai(1).isHit() && sd::Time::time() - hitAt < 3) {
      EXPECT_FALSE(Follower(1).follow());
      Frames(1);
    }
    EXPECT_NEAR(sd::Time::time() - hitAt, 2, 1.0 / 60);
    EXPECT_FALSE(Ai(1).dontMove);
    EXPECT_FALSE(Ai(1).waiting());
    EXPECT_FALSE(Anim(1).GetBool(c.pose));
    EXPECT_DOUBLE_EQ(Follower(1).clampedPercent(), 0.25);
    EXPECT_NEAR(Z(1), 7.5, 1e-4);
  }
}

TEST_F(AiRunnerTest, CourseMarkersReachTheRunnerByItsOwnOperationNames) {
  using nlohmann::json;
  RaceOptions o{1};
  o.triggers = json::array({{{"percent", 0.05}, {"operations", {{{"op", "SetCrouchTime"}, {"arg", true}}}}},
                            {{"percent", 0.1}, {"operations", {"CrawlMethodStart"}}},
                            {{"percent", 0.3}, {"operations", {"CrawlMethodEnd", "LadderStart"}}},
                            {{"percent", 0.45}, {"operations", {"LadderExit", "animSpeed"}}}});
  LoadRace(o);
  auto until = [&](double percent) {
    for (int i = 0; i < 400 && Follower(1).clampedPercent() < percent; ++i) Frames(1);
  };
  until(0.2);
  EXPECT_TRUE(Ai(1).longCrouchRay());
  EXPECT_TRUE(Ai(1).crawl);
  EXPECT_FLOAT_EQ(Follower(1).followSpeed, 4);
  EXPECT_FALSE(DustShown(1));
  until(0.4);
  EXPECT_FALSE(Ai(1).crawl);
  EXPECT_TRUE(Ai(1).ladder);
  EXPECT_FALSE(Follower(1).motion().applyRotationY);
  until(0.5);
  EXPECT_FALSE(Ai(1).ladder);
  EXPECT_TRUE(Follower(1).motion().applyRotationY);
  EXPECT_FLOAT_EQ(Follower(1).followSpeed, 4);  // the treadmill's speed, set after the ladder's 10
  EXPECT_FLOAT_EQ(Anim(1).speed, 1.5f);
}

TEST_F(AiRunnerTest, EachRunnerTakesItsOwnNameOutOfThePool) {
  // Also when the runners come before the race manager in the scene file.
  Fresh();
  nlohmann::json scene = race_fixture::RaceScene({4});
  auto& objects = scene["objects"];
  for (size_t i = 0; i < objects.size(); ++i)
    if (objects[i]["name"] == "partcipants") {
      nlohmann::json runners = objects[i];
      objects.erase(i);
      objects.insert(objects.begin(), runners);
      break;
    }
  ASSERT_TRUE(sd::SceneLoader::LoadFromJson(scene, "race.json").ok);
  std::set<std::string> names;
  for (int i = 1; i <= 4; ++i) {
    const std::string& name = Runner(i).name;
    EXPECT_EQ(name[0], 'N') << name;
    EXPECT_LE(std::stoi(name.substr(1)), 11);
    names.insert(name);
    EXPECT_EQ(std::count(gm().randomNames.begin(), gm().randomNames.end(), name), 0);
  }
  EXPECT_EQ(names.size(), 4u);
  EXPECT_EQ(gm().randomNames.size(), 8u);
}

}  // namespace
