// The player's runner against the course's volumes: hazard hits in every movement state, water,
// the respawn and the treadmill fall-back.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/race/CameraFollow.h"
#include "game/runners/HitFeedback.h"
#include "game/services/DataCache.h"
#include "tests/runners/PlayerRunnerFixture.h"

namespace {

// 114 frames are 1.9 s, still inside the wait of 2 s; adding kPast2s gives 124 frames or about
// 2.07 s, safely beyond it. The pair brackets the wait without depending on the exact frame in
// which it ends.
constexpr int kJustBefore2s = 114;  // frames of 1/60 s
constexpr int kPast2s = 10;

// Compares whole lines. A search for part of a line would be too loose for a message as short as
// "3".
bool HasLine(const sd::LogCapture& log, const std::string& line) {
  return std::find(log.lines().begin(), log.lines().end(), line) != log.lines().end();
}

// A hit in each movement state: what it leaves on the pose, the flags and the follower.
TEST_F(PlayerRunnerFixture, AHitKnocksTheRunnerDownByTheStateItIsIn) {
  // One row for each movement state: setup brings the runner into it, params are the animator
  // flags expected after the hit, and check holds what is special to that state. The assertions
  // after the hit in the loop hold for every row.
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::vector<std::pair<const char*, bool>> params;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"running", [] {}, {{"push", true}, {"die", false}}, [] {}},
      {"on a ladder, frozen",
       [] {
         P().LadderStart();
         // A few frames with the finger down and then one without it freeze the pose on the
         // ladder. The hit has to switch the animator on again, or the fall would not be seen.
         Frames(3, true);
         Frame(false);
       },
       {{"ladder", false}, {"ladderdie", true}},
       [] {
         EXPECT_FALSE(P().ladder);
         EXPECT_TRUE(anim().enabled());
         // Climbing had turned this off; a hazard hit turns it back on, unlike a laser hit.
         EXPECT_TRUE(follower().motion().applyRotationY);
         EXPECT_EQ(follower().followSpeed, 10);
       }},
      {"crawling, frozen",
       [] {
         P().CrawlEnter();
         Frames(3, true);
         Frame(false);
       },
       {{"crawl", false}, {"push", true}},
       [] {
         EXPECT_FALSE(P().crawl);
         EXPECT_TRUE(anim().enabled());
         EXPECT_EQ(follower().followSpeed, 10);
       }},
      {"crouching",
       [] {
         P().CrouchStartMethod();
         // Set by hand, so that the hit has something to clear.
         anim().SetBool("up", true);
         Frame(false);
       },
       {{"crouch", false}, {"restart", true}, {"up", false}, {"push", true}},
       [] { EXPECT_FALSE(P().crouch); }},
      {"jumping: the pose ends, the flag stays",
       [] {
         P().JumpMethod();
         P().JumpStartAnim();
       },
       {{"push", true}, {"jump", false}, {"die", false}},
       [] {
         // The flag outlives the pose: a hit ends the jump animation but not the jump state
         // itself.
         EXPECT_TRUE(P().jump);
         EXPECT_EQ(follower().followSpeed, 10);
       }},
      {"swimming",
       [] { Enter("w", "swim"); },
       {{"die", true}, {"push", false}},
       [] { EXPECT_TRUE(P().swim); }},
      {"jumping in water shows the push",
       [] {
         // Swimming alone answers a hit with "die"; a jump on top of it must win and give "push".
         Enter("w", "swim");
         P().JumpMethod();
       },
       {{"push", true}, {"die", false}},
       [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clean and Load give each row a new scene, so that flags and the vibration count do not carry
    // over from the row before.
    Clean();
    Load();
    Frames(10, true);
    c.setup();
    // Starts after setup, so the captured lines come from the hit.
    sd::LogCapture log;
    Enter("2", "enemy");
    for (const auto& [param, on] : c.params) EXPECT_EQ(Param(param), on) << param;
    c.check();
    EXPECT_TRUE(P().isHit());
    EXPECT_TRUE(P().dontMove);
    EXPECT_FALSE(follower().follow());
    EXPECT_FALSE(DustShown());
    EXPECT_EQ(sd::Handheld::VibrateCount(), 1);
    EXPECT_TRUE(playerSound().isPlaying());
    EXPECT_FALSE(playerSound().loop);
    // The line carries 0.5, the course position that volume "2" stands for.
    EXPECT_TRUE(HasLine(log, "===> respawnCount = 0.5    2"))
        << (log.lines().empty() ? "" : log.lines().back());
  }
}

// A hit is seen as well as heard: the runner's body flashes and fades back to its material, a
// puff of dust bursts at it and the camera shakes unless the player asked for reduced motion.
TEST_F(PlayerRunnerFixture, AHitFlashesTheRunnerPuffsDustAndShakesTheCameraUnlessMotionIsReduced) {
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduce motion" : "full motion");
    Clean();
    DataCache::ReduceMotion(reduced);
    Load();
    Frames(10, true);
    auto* feedback = P().GetComponent<HitFeedback>();
    ASSERT_TRUE(feedback);
    auto* body = feedback->body.get();
    // Copied before the hit, to prove later that the flash did not write into the material other
    // renderers may share.
    const sd::Color skin = body->sharedMaterial()->color;
    Enter("2", "enemy");
    EXPECT_TRUE(feedback->flashing());
    EXPECT_EQ(body->activeMaterial()->color, feedback->flashColor);
    EXPECT_EQ(body->sharedMaterial()->color, skin) << "the shared material is left alone";
    EXPECT_GT(feedback->puff->particleCount(), 0);
    // Reduced motion drops only the camera shake; the flash and the dust are expected in both
    // rounds.
    EXPECT_EQ(CameraFollow::shaking(), !reduced);
    // Half a second is enough for the flash to fade, after which the renderer must have given up
    // its own copy of the material.
    Frames(30, false);
    EXPECT_FALSE(feedback->flashing());
    EXPECT_FALSE(body->hasMaterialInstance()) << "back to the skin's own material";
  }
}

TEST_F(PlayerRunnerFixture, VolumeNamesCountRespawnPointsFromOne) {
  // The names count from 1, so "1" is the first respawn point at 0.1 and "3" the last at 0.8.
  const std::vector<std::pair<const char*, double>> cases = {{"1", 0.1}, {"2", 0.5}, {"3", 0.8}};
  for (const auto& [name, percent] : cases) {
    SCOPED_TRACE(name);
    Clean();
    Load();
    Enter(name, "enemy");
    EXPECT_EQ(P().pendingRespawn(), percent);
  }
  // Not a respawn point: the runner gets up where it fell, and the level is told.
  for (const char* bad : {"0", "4", "x", "2b"}) {
    SCOPED_TRACE(bad);
    Clean();
    Load();
    Frames(30, true);
    // Read just before the hit and compared exactly, since no frame runs in between.
    const double here = follower().clampedPercent();
    sd::LogCapture log(sd::LogLevel::Error);
    Enter(bad, "enemy");
    EXPECT_EQ(P().pendingRespawn(), here);
    EXPECT_FALSE(log.lines().empty());
  }
}

TEST_F(PlayerRunnerFixture, FurtherHazardsAreIgnoredUntilTheRespawnEndsButWaterStillApplies) {
  Load();
  Enter("2", "enemy");
  Frames(30, false);
  Enter("3", "enemy");
  // The second hazard comes half a second into the wait: it neither moves the respawn point to 0.8
  // nor vibrates again.
  EXPECT_EQ(P().pendingRespawn(), 0.5);
  EXPECT_EQ(sd::Handheld::VibrateCount(), 1);
  Enter("w", "swim");
  EXPECT_TRUE(P().swim);

  // 114 - 30 + 10 = 94 frames, which with the 30 already run make 124 since the hit.
  Frames(kJustBefore2s - 30 + kPast2s, false);
  ASSERT_FALSE(P().isHit());
  Enter("3", "enemy");
  EXPECT_EQ(P().pendingRespawn(), 0.8);
  EXPECT_EQ(sd::Handheld::VibrateCount(), 2);
}

// The respawn point lies ahead of the hit here, past a marker: the jump there must not fire it.
TEST_F(PlayerRunnerFixture, RespawnWaitsTwoGameSecondsThenPlacesTheRunnerWithoutFiringMarkers) {
  // The marker would start a crawl at 0.5. The hit comes before it and the respawn at 0.8 lies
  // after it, so crawl staying false shows that the jump skipped it.
  Load(json::parse(R"([{"percent": 0.5, "operations": ["CrawlEnter"]}])"));
  Frames(30, true);
  const double hitAt = follower().clampedPercent();
  const sd::Vector3 fellAt = P().transform().position();
  sd::LogCapture log;
  Enter("3", "enemy");
  ASSERT_TRUE(Active("Canvas"));
  EXPECT_TRUE(canvasmanager::Instance->aS->enabled());

  Frames(60, true);
  // At time scale 0 the 300 frames add nothing to the wait. Only 60 + 54 = 114 frames count, so
  // the runner must still be down afterwards.
  sd::Time::setTimeScale(0);  // the pause panel holds the wait
  Frames(300, true);
  sd::Time::setTimeScale(1);
  Frames(kJustBefore2s - 60, true);
  EXPECT_TRUE(P().isHit());
  // Exact equality is meant: holding the finger down must not move the runner at all during the
  // wait.
  EXPECT_EQ(follower().clampedPercent(), hitAt);
  EXPECT_EQ(P().transform().position(), fellAt);

  Frames(kPast2s, false);
  EXPECT_FALSE(P().isHit());
  EXPECT_FALSE(P().dontMove);
  EXPECT_EQ(follower().clampedPercent(), 0.8);
  EXPECT_EQ(P().transform().position(), follower().Evaluate(0.8));
  EXPECT_FALSE(follower().follow());  // waits for the finger
  EXPECT_FALSE(P().crawl);
  EXPECT_FALSE(Param("push"));
  EXPECT_FALSE(Param("run"));
  EXPECT_FALSE(canvasmanager::Instance->aS->enabled());
  EXPECT_TRUE(HasLine(log, "3"));

  // Progress starts again once the finger is down.
  Frames(30, true);
  EXPECT_GT(follower().clampedPercent(), 0.8);
}

// The respawn resets the pose by the state the runner is in when the wait ends.
TEST_F(PlayerRunnerFixture, TheRespawnResetsThePoseByTheStateItEndsIn) {
  // The hit and what happens during the wait are separate steps, because the reset must go by the
  // state at the end of the wait and not by the one at the hit.
  struct Case {
    const char* name;
    std::function<void()> hit;
    std::function<void()> duringWait;
    std::vector<std::pair<const char*, bool>> params;
  };
  const std::vector<Case> cases = {
      {"knocked off a ladder",
       [] {
         P().LadderStart();
         Enter("1", "enemy");
       },
       [] {},
       {{"ladderdie", false}, {"push", false}, {"run", false}}},
      {"a laser on a frozen ladder thaws the pose",
       [] {
         P().LadderStart();
         Frame(false);
         // Makes sure that the pose really is frozen, or the check that it thaws would prove
         // nothing.
         ASSERT_FALSE(anim().enabled());
         P().LaserMethod(&Volume("1", "enemy").gameObject());
       },
       [] {},
       {{"push", false}, {"run", false}}},
      {"a crouch zone entered during the wait",
       [] { Enter("1", "enemy"); },
       [] { P().CrouchStartMethod(); },
       {{"restart", true}, {"push", false}, {"run", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clean();
    Load();
    Frames(10, true);
    c.hit();
    Frames(30, false);
    c.duringWait();
    Frames(kJustBefore2s - 30 + kPast2s, false);
    ASSERT_FALSE(P().isHit());
    for (const auto& [param, on] : c.params) EXPECT_EQ(Param(param), on) << param;
    EXPECT_FALSE(P().crouch);
    EXPECT_TRUE(anim().enabled());
    // Every row is hit by volume "1", hence 0.1 each time.
    EXPECT_EQ(follower().clampedPercent(), 0.1);
  }
}

TEST_F(PlayerRunnerFixture, AHitInWaterRespawnsOnLand) {
  Load();
  Frames(10, true);
  sd::LogCapture log;
  Enter("w", "swim");
  EXPECT_TRUE(log.contains("[Player] Swim"));
  EXPECT_TRUE(Param("swim"));
  // Water swaps the runner's height for changeOffset and halves the follow speed from 10 to 5; the
  // respawn must undo both.
  EXPECT_EQ(follower().motion().offset.y, P().changeOffset);
  EXPECT_EQ(follower().followSpeed, 5);

  Enter("1", "enemy");
  EXPECT_TRUE(Param("die"));
  Frames(kJustBefore2s + kPast2s, false);
  EXPECT_FALSE(P().swim);
  EXPECT_FALSE(Param("swim"));
  EXPECT_FALSE(Param("die"));
  EXPECT_EQ(follower().motion().offset.y, P().orgOffset);
  EXPECT_EQ(follower().followSpeed, 10);
  EXPECT_EQ(follower().clampedPercent(), 0.1);
}

TEST_F(PlayerRunnerFixture, LeavingWaterRestoresLandHeightAndSpeed) {
  Load();
  // A sideways offset of its own, to show that leaving the water restores the height and leaves x
  // alone.
  follower().motion().offset.x = 0.25f;
  Enter("w", "swim");
  Enter("r", "run");
  EXPECT_FALSE(P().swim);
  EXPECT_FALSE(Param("swim"));
  EXPECT_EQ(follower().followSpeed, 10);
  EXPECT_EQ(follower().motion().offset, sd::Vector2(0.25f, P().orgOffset));
}

TEST_F(PlayerRunnerFixture, OnceTheRaceIsLostNoVolumeHasAnyEffect) {
  Load();
  gm().dontmove = true;
  // 7 is neither the land speed of 10 nor the water speed of 5, so a volume that set either would
  // be noticed.
  follower().followSpeed = 7;
  Enter("1", "enemy");
  Enter("w", "swim");
  EXPECT_FALSE(P().isHit());
  EXPECT_FALSE(P().swim);
  EXPECT_EQ(sd::Handheld::VibrateCount(), 0);
  EXPECT_EQ(follower().followSpeed, 7);
  // Set directly, because the water volume no longer does it; the "run" volume must then leave it
  // alone.
  P().swim = true;
  Enter("r", "run");
  EXPECT_TRUE(P().swim);
}

TEST_F(PlayerRunnerFixture, LaserHitIsSilentUncheckedAndKeepsTheLadderHeading) {
  Load();
  Frames(10, true);
  P().LadderStart();
  sd::GameObject& gate = Volume("2", "enemy").gameObject();
  // Called directly rather than through a volume, so this path has no vibration and leaves the
  // follower's heading switched off as the ladder set it.
  P().LaserMethod(&gate);
  EXPECT_TRUE(P().isHit());
  EXPECT_TRUE(P().dontMove);
  EXPECT_FALSE(P().ladder);
  EXPECT_FALSE(Param("ladder"));
  EXPECT_TRUE(Param("push"));
  EXPECT_FALSE(follower().follow());
  EXPECT_FALSE(follower().motion().applyRotationY);
  EXPECT_EQ(sd::Handheld::VibrateCount(), 0);
  EXPECT_EQ(P().pendingRespawn(), 0.5);

  // A second laser replaces the pending point during the wait, where a second hazard volume would
  // be ignored.
  P().LaserMethod(&Volume("3", "enemy").gameObject());  // no hit check
  EXPECT_EQ(P().pendingRespawn(), 0.8);
  P().LaserMethod(nullptr);  // no object: stays where it is, no crash
  Frames(kJustBefore2s + kPast2s, false);
  EXPECT_FALSE(P().isHit());
  EXPECT_FALSE(follower().motion().applyRotationY);  // until the next ladder's top
}

// Letting go on a treadmill: knocked back, then 2.3 s later back on the course 0.04 behind the
// point of letting go (the percent stood still meanwhile); near the start that is the start.
TEST_F(PlayerRunnerFixture, TreadmillFallBackReturnsTheRunnerBehindWhereItLetGo) {
  // From about 0.5 the runner returns to about 0.46; from 0.01 the subtraction would go below zero
  // and is held at the start of the course.
  for (const double start : {0.5, 0.01}) {
    SCOPED_TRACE(start);
    Clean();
    Load();
    follower().SetPercent(start);
    Frames(5, true);
    P().gameObject().SendMessage("SlowDown");
    Frames(5, true);
    sd::LogCapture log;
    // A single frame without the finger is enough to make the runner fall.
    Frame(false);
    const double letGo = follower().clampedPercent();
    EXPECT_TRUE(log.contains("Died!!"));
    EXPECT_TRUE(Param("die"));

    Frames(130, true);  // 2.17 s: still down, the finger ignored
    EXPECT_TRUE(P().dontMove);
    EXPECT_EQ(follower().clampedPercent(), letGo);
    EXPECT_FALSE(follower().follow());

    // 130 + 10 = 140 frames are about 2.33 s, just past the wait of 2.3 s.
    Frames(10, false);
    const double back = std::max(0.0, letGo - 0.04);
    EXPECT_NEAR(follower().clampedPercent(), back, 1e-12);
    EXPECT_EQ(P().transform().position(), follower().Evaluate(back));
    EXPECT_FALSE(P().dontMove);
    EXPECT_EQ(follower().followSpeed, 10);
    EXPECT_EQ(anim().speed, 1);
    EXPECT_FALSE(Param("die"));
    EXPECT_FALSE(Param("run"));
  }
}

// The whole chain through physics: the prefab's body collider, running into a course volume.
TEST_F(PlayerRunnerFixture, RunningIntoAHazardVolumeKnocksTheRunnerBack) {
  Load();
  // The object's name and tag are the same pair that the other tests hand to Enter.
  sd::GameObject* hazard = sd::World::Get().CreateObject("1");
  hazard->tag = "enemy";
  hazard->transform().setPosition({0, 1, 20});
  auto* box = hazard->AddComponent<sd::BoxCollider>();
  box->setSize({3, 2, 0.5f});
  box->setIsTrigger(true);

  // Gives up after 240 frames, or 4 s, so a hit that never comes fails the test instead of hanging
  // it.
  int f = 0;
  while (!P().isHit() && f++ < 240) Frame(true);
  ASSERT_TRUE(P().isHit());
  // The contact happens between surfaces, not centres, so the runner may stand up to 1 away from
  // the volume's middle.
  EXPECT_NEAR(P().transform().position().z, 20, 1.0);
  Frames(kJustBefore2s + kPast2s, false);
  EXPECT_FALSE(P().isHit());
  EXPECT_EQ(follower().clampedPercent(), 0.1);
}

}  // namespace
