// The player's runner: the finger in every movement state, the stretch operations, the jump's
// marker and clip events, the loss of the race and the worn items.
#include <functional>
#include <vector>

#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/menus/PosSkin.h"
#include "tests/runners/PlayerRunnerFixture.h"

namespace {

TEST_F(PlayerRunnerFixture, PrefabStandsStillUntilTheFingerAndRunsWhileHeld) {
  Load();
  EXPECT_EQ(P().gameObject().tag, "Player");
  EXPECT_FALSE(follower().follow());
  EXPECT_FALSE(DustShown());
  EXPECT_EQ(P().skinTrans->gameObject().name, "PosSkin");
  EXPECT_EQ(P().skinComboTrans->gameObject().name, "PosSkinBonus");
  EXPECT_EQ(P().GetPosCrow(),
            sd::World::Get().Find("partcipants/Player/Body/PosCrow")->transform().position());
  // A full second without the finger must leave the percent at exactly zero, so no tolerance is
  // used.
  Frames(60, false);
  EXPECT_EQ(follower().clampedPercent(), 0.0);

  Frames(60, true);  // one second at 10 along 100 units
  // 0.005 is half a unit on this course, or three frames of running, which leaves room for a late
  // first step.
  EXPECT_NEAR(follower().clampedPercent(), 0.1, 0.005);
  EXPECT_NEAR(P().transform().position().z, 10, 0.5);
  EXPECT_NEAR(P().transform().position().y, 0, 1e-4);  // the course runs at ground level
}

// One fresh level per case: a setup, the finger over some frames, and what must hold after.
struct FrameCase {
  // setup may run frames of its own; each entry of finger is then one more frame, true for held
  // and false for lifted, and check looks at the state after the last one.
  const char* name;
  std::function<void()> setup;
  std::vector<bool> finger;
  std::function<void()> check;
};

// Held(5, {false}) gives five held frames and one lifted. n must not be negative: the cast would
// turn it into a huge size.
std::vector<bool> Held(int n, std::vector<bool> then = {}) {
  std::vector<bool> f(static_cast<size_t>(n), true);
  f.insert(f.end(), then.begin(), then.end());
  return f;
}

TEST_F(PlayerRunnerFixture, EachFrameTheFingerMeansWhatTheStateSays) {
  const std::vector<FrameCase> cases = {
      {"paused: nothing reacts, not even the stretch blocks",
       [] {
         // The crouch zone is entered first because the closing lifted frame would duck the runner
         // if time ran. Nothing here puts the time scale back, so the Clean and Load of the next
         // row have to.
         P().CrouchStartMethod();
         sd::Time::setTimeScale(0);
       },
       Held(5, {false}),
       [] {
         EXPECT_FALSE(follower().follow());
         EXPECT_FALSE(Param("run"));
         EXPECT_FALSE(Param("crouch"));
       }},
      {"before the start the finger does not move the runner, but the crouch block runs",
       [] {
         // The held frames must not move the runner, yet the lifted one must still set the crouch
         // pose: the start flag holds back the finger's running, not the crouch block.
         gm().gameStart = false;
         P().CrouchStartMethod();
       },
       Held(5, {false}),
       [] {
         EXPECT_FALSE(follower().follow());
         EXPECT_FALSE(Param("run"));
         EXPECT_TRUE(Param("crouch"));
         EXPECT_EQ(follower().clampedPercent(), 0.0);
       }},
      {"running: dust, follower, running pose and its looping sound", [] {}, Held(20),
       [] {
         EXPECT_TRUE(follower().follow());
         EXPECT_TRUE(Param("run"));
         EXPECT_TRUE(DustShown());
         EXPECT_TRUE(playerSound().isPlaying());
         EXPECT_TRUE(playerSound().loop);
       }},
      {"lifting stops everything", [] {}, Held(20, {false}),
       [] {
         EXPECT_FALSE(follower().follow());
         EXPECT_FALSE(Param("run"));
         EXPECT_FALSE(DustShown());
         EXPECT_FALSE(playerSound().isPlaying());
       }},
      {"crouch zone, lifted: the runner stops and ducks", [] { P().CrouchStartMethod(); }, Held(5, {false}),
       [] {
         // A crouch zone turns the finger's meaning round: lifting ducks the runner, holding makes
         // it stand and run.
         EXPECT_TRUE(Param("crouch"));
         EXPECT_FALSE(follower().follow());
         EXPECT_FALSE(Param("run"));
       }},
      {"crouch zone, held: stands up and runs, silently", [] { P().CrouchStartMethod(); }, Held(5),
       [] {
         EXPECT_FALSE(Param("crouch"));
         EXPECT_TRUE(follower().follow());
         EXPECT_TRUE(Param("run"));
         EXPECT_FALSE(playerSound().isPlaying());
       }},
      {"ladder, pressed and held: climbs with the running dust put out",
       [] {
         // The dust has to be out before the ladder starts, or its absence at the end would prove
         // nothing.
         Frames(5, true);
         ASSERT_TRUE(DustShown());
         P().LadderStart();
       },
       [] {
         // One lifted frame, then ten held, so that the press falls on the ladder itself. This
         // lambda is called while the table is built, before the row's level is loaded, so it must
         // not touch the runner.
         std::vector<bool> f = {false};
         for (bool b : Held(10)) f.push_back(b);
         return f;
       }(),
       [] {
         EXPECT_TRUE(follower().follow());
         EXPECT_FALSE(DustShown());
         EXPECT_TRUE(anim().enabled());
         EXPECT_TRUE(Param("ladder"));
         EXPECT_FALSE(playerSound().isPlaying());
       }},
      {"ladder, lifted: the pose freezes", [] { P().LadderStart(); }, Held(5, {false}),
       [] {
         // Freezing means disabling the animator, not changing a parameter, so whatever takes the
         // runner off the ladder must enable it again.
         EXPECT_FALSE(anim().enabled());
         EXPECT_FALSE(follower().follow());
       }},
      {"ladder, pressed again: the pose resumes", [] { P().LadderStart(); }, Held(5, {false, true}),
       [] { EXPECT_TRUE(anim().enabled()); }},
      {"off a ladder the ladder pose is cleared every frame",
       [] { anim().SetBool("ladder", true); },
       {false},
       [] { EXPECT_FALSE(Param("ladder")); }},
      {"crawl tunnel, lifted: the pose freezes", [] { P().CrawlEnter(); }, Held(5, {false}),
       [] {
         EXPECT_FALSE(anim().enabled());
         EXPECT_FALSE(follower().follow());
       }},
      {"crawl tunnel, held: crawls at 4 without dust", [] { P().CrawlEnter(); }, Held(5, {false, true}),
       [] {
         // The lifted frame in the middle froze the pose; the held one after it has to enable the
         // animator as well as the follower.
         EXPECT_TRUE(anim().enabled());
         EXPECT_TRUE(follower().follow());
         EXPECT_FALSE(DustShown());
         EXPECT_EQ(follower().followSpeed, 4);
       }},
      {"water, held: swims at 5 without dust, not treading", [] { Enter("w", "swim"); }, Held(5),
       [] {
         // "stay" is the treading pose: off while the finger drives the swimmer, on as soon as it
         // lifts.
         EXPECT_TRUE(follower().follow());
         EXPECT_FALSE(DustShown());
         EXPECT_FALSE(Param("stay"));
         EXPECT_EQ(follower().followSpeed, 5);
       }},
      {"water, lifted: treads water", [] { Enter("w", "swim"); }, Held(5, {false}),
       [] {
         EXPECT_TRUE(Param("stay"));
         EXPECT_FALSE(follower().follow());
       }},
      {"treadmill, held: the belt carries the runner at 4",
       [] {
         Frames(5, true);
         P().SlowDown();
       },
       Held(5),
       [] {
         // SlowDown sets dontMove, yet a held finger still moves the follower: on the belt that
         // flag does not block the finger.
         EXPECT_TRUE(follower().follow());
         EXPECT_FALSE(Param("die"));
         EXPECT_EQ(follower().followSpeed, 4);
         EXPECT_EQ(anim().speed, 1.5f);
       }},
      {"treadmill, lifted: knocked down and off the belt",
       [] {
         Frames(5, true);
         P().SlowDown();
       },
       Held(5, {false}),
       [] {
         // Letting go ends the treadmill state at once, but dontMove stays set until the fall-back
         // has put the runner on the course again.
         EXPECT_TRUE(Param("die"));
         EXPECT_FALSE(follower().follow());
         EXPECT_FALSE(P().onTreadmill());
         EXPECT_TRUE(P().dontMove);
         EXPECT_FALSE(playerSound().isPlaying());
       }},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The order matters: Clean drops what the previous row left, Load builds the level, and only
    // then may setup reach the runner.
    Clean();
    Load();
    c.setup();
    for (bool down : c.finger) Frame(down);
    c.check();
  }
}

TEST_F(PlayerRunnerFixture, AFrameThatReportsLiftedAndHeldStops) {
  Load();
  Frames(10, true);
  ASSERT_TRUE(follower().follow());
  // FrameStep is called directly because Frame takes a single bool and cannot express a frame that
  // is both held and lifted. Lifted has to win, otherwise the runner would run on after the finger
  // has gone.
  P().FrameStep({.pressed = false, .held = true, .lifted = true});
  EXPECT_FALSE(follower().follow());
  EXPECT_FALSE(Param("run"));
  EXPECT_FALSE(DustShown());
}

TEST_F(PlayerRunnerFixture, TheRaceManagerHoldingStillStopsARunningRunner) {
  Load();
  Frames(10, true);
  // The race manager's own flag, not the runner's dontMove. With the finger still held, one frame
  // must stop the follower and end the pose, the dust and the sound.
  gm().dontmove = true;
  Frame(true);
  EXPECT_FALSE(follower().follow());
  EXPECT_FALSE(Param("run"));
  EXPECT_FALSE(DustShown());
  EXPECT_FALSE(playerSound().isPlaying());
}

// The stretch operations, called by name as course markers call them. They set absolute values:
// whatever the speed was before (7.2 here), leaving a stretch gives 10.
TEST_F(PlayerRunnerFixture, StretchOperationsSetAbsoluteSpeedsAndTheirFlags) {
  struct Case {
    // The operations run in order, and the other fields are the state right after the last one. No
    // frame is run, so follow shows what an operation sets itself, not what the finger does.
    std::vector<const char*> ops;
    float speed;
    bool dontMove, follow, rotationY;
    float animSpeed;
  };
  const std::vector<Case> cases = {
      {{}, 7.2f, false, false, true, 1},
      {{"CrawlEnter"}, 4, false, false, true, 1},
      {{"CrawlEnter", "CrawlExit"}, 10, false, false, true, 1},
      {{"SlowDown"}, 4, true, false, true, 1.5f},
      {{"SlowDown", "SpeedUp"}, 10, false, false, true, 1},
      {{"JumpMethod"}, 5.5f, true, true, true, 1},
      {{"JumpMethod", "JumpExitMethod"}, 10, false, false, true, 1},
      {{"LadderStart"}, 7.2f, false, false, false, 1},
      {{"LadderStart", "LadderExit"}, 10, false, false, true, 1},
  };
  for (const Case& c : cases) {
    // The first row has no operations and serves as the baseline; back() on its empty list would
    // be undefined, hence "none".
    SCOPED_TRACE(c.ops.empty() ? "none" : c.ops.back());
    Clean();
    Load();
    // No operation sets 7.2, so a row that still shows it, such as LadderStart alone, proves that
    // the speed was left untouched.
    follower().followSpeed = 7.2f;
    // The result of 1 means that exactly one receiver answered the name; 0 would mean a marker
    // using it has no effect on the runner.
    for (const char* op : c.ops) EXPECT_EQ(P().gameObject().SendMessage(op), 1) << op;
    EXPECT_EQ(follower().followSpeed, c.speed);
    EXPECT_EQ(P().dontMove, c.dontMove);
    // Only the take-off turns the follower on by itself, since in the air the finger no longer
    // carries the runner.
    EXPECT_EQ(follower().follow(), c.follow);
    EXPECT_EQ(follower().motion().applyRotationY, c.rotationY);
    EXPECT_EQ(anim().speed, c.animSpeed);
  }
}

// The two impulses of 15: straight up at a take-off, toward world back when the finger lets go on
// a treadmill. The body is made free here so that the impulse shows in its velocity.
TEST_F(PlayerRunnerFixture, TakeOffPushesTheBodyUpAndATreadmillKnocksItBack) {
  struct Case {
    const char* name;
    std::function<void()> act;
    // Velocity is impulse divided by mass, so a change of 15 from an impulse of 15 also requires a
    // body of mass 1.
    sd::Vector3 velocity;
  };
  const std::vector<Case> cases = {
      {"take-off", [] { P().JumpMethod(); }, {0, 15, 0}},
      {"let go on a treadmill",
       [] {
         P().SlowDown();
         // Steps the runner alone, so that the velocity read afterwards is that of the impulse.
         P().FrameStep({.pressed = false, .held = false, .lifted = true});
       },
       {0, 0, -15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clean();
    Load();
    auto* body = P().GetComponent<sd::Rigidbody>();
    // A kinematic body does not respond to impulses; without this both velocities would stay zero.
    body->setIsKinematic(false);
    c.act();
    EXPECT_EQ(body->velocity(), c.velocity);
  }
}

TEST_F(PlayerRunnerFixture, LadderTopAndCrouchZoneSetTheirPoses) {
  Load();
  sd::LogCapture log;
  P().LadderStart();
  EXPECT_TRUE(Param("ladder"));
  P().LadderExit();
  EXPECT_TRUE(Param("up"));
  EXPECT_FALSE(P().ladder);
  EXPECT_TRUE(log.contains("ladderExecute"));

  // The end of the zone comes first to raise restart, so that the start has something to clear. A
  // restart left standing would carry over into the next duck.
  P().CrouchEndMethod();
  EXPECT_TRUE(Param("restart"));
  P().CrouchStartMethod();
  EXPECT_FALSE(Param("restart"));
  EXPECT_TRUE(P().crouch);
}

// A take-off marker lists JumpMethod and JumpStartAnim; the jump clip's end event clears the pose,
// and the landing marker hands the runner back to the finger.
TEST_F(PlayerRunnerFixture, AJumpRunsFromTheTakeOffMarkerThroughTheClipToTheLanding) {
  // The take-off is 5 units along and the landing 12. At 5.5 units a second the 7 between them
  // take about 1.27 s, longer than the 0.9 s clip, so the pose ends in the air. Moving a marker or
  // changing the speed can upset that order.
  Load(json::parse(R"([{"percent": 0.05, "operations": ["JumpMethod", "JumpStartAnim"]},
                       {"percent": 0.12, "operations": ["JumpExitMethod"]}])"));
  // f counts the frames of both waiting loops, so the 400 of the second includes those spent
  // reaching the take-off.
  int f = 0;
  while (!P().jump && f++ < 120) Frame(true);
  ASSERT_TRUE(P().jump);
  EXPECT_TRUE(P().dontMove);
  EXPECT_EQ(follower().followSpeed, 5.5f);
  EXPECT_TRUE(Param("jump"));
  EXPECT_FALSE(DustShown());
  Frames(12, false);  // letting go in the air changes nothing: the follower carries the runner
  EXPECT_TRUE(follower().follow());
  // After 0.2 s the animator may still be blending, so Jump is accepted as the state being entered
  // as well as the current one.
  EXPECT_TRUE(anim().currentState() == "Jump" || anim().nextState() == "Jump") << anim().currentState();

  Frames(50, true);  // the clip (0.9 s) ends before the landing
  EXPECT_FALSE(Param("jump"));
  // The clip's end clears the pose only; the jump flag and the reduced speed last until the
  // landing marker calls JumpExitMethod.
  EXPECT_TRUE(P().jump);
  while (P().jump && f++ < 400) Frame(true);
  ASSERT_FALSE(P().jump);
  EXPECT_FALSE(P().dontMove);
  EXPECT_EQ(follower().followSpeed, 10);
  // The landing leaves the follower off, so it takes one more held frame before the runner is
  // running again.
  Frame(true);
  EXPECT_TRUE(follower().follow());
  EXPECT_TRUE(Param("run"));
}

TEST_F(PlayerRunnerFixture, AnimationEventsByName) {
  Load();
  sd::LogCapture log;
  P().gameObject().SendMessage("JumpStartAnim");
  EXPECT_TRUE(Param("jump"));
  // Raised by hand, because JumpEndAnim has to clear the running pose too and it was never set
  // here.
  anim().SetBool("run", true);
  P().gameObject().SendMessage("JumpEndAnim");
  EXPECT_FALSE(Param("jump"));
  EXPECT_FALSE(Param("run"));
  P().gameObject().SendMessage("eventanimTest");
  EXPECT_TRUE(log.contains("event"));
}

// ---- the race lost ------------------------------------------------------------------------------

TEST_F(PlayerRunnerFixture, WhenEveryPlaceIsTakenWithoutThePlayerTheRaceIsLostOnce) {
  Load();
  // Both statics get values that differ from what a loss leaves, so that the reset on the second
  // frame can be seen.
  gamemanager::levelRepeat = true;
  gamemanager::killedno = 1;
  Frames(10, true);
  gm().winPos = 2;  // three participants: two places, both taken

  // The loss takes two frames. This one opens the screen, hides the HUD, stops the follower and
  // sets endgame; the pose, the race manager's flag and the reset of the statics follow on the
  // next.
  Frame(true);
  EXPECT_TRUE(Active("Canvas/Fail"));
  EXPECT_EQ(gm().stateGame, GameState::loss);
  EXPECT_FALSE(Active("Canvas/HUD"));
  EXPECT_FALSE(follower().follow());
  EXPECT_FALSE(DustShown());
  EXPECT_TRUE(P().endgame);
  EXPECT_FALSE(Param("loose"));  // from the next frame on
  EXPECT_TRUE(gamemanager::levelRepeat);

  Frame(true);
  EXPECT_TRUE(Param("loose"));
  EXPECT_TRUE(gm().dontmove);
  EXPECT_TRUE(P().dontMove);
  EXPECT_FALSE(gamemanager::levelRepeat);
  EXPECT_EQ(gamemanager::killedno, 0);
  EXPECT_TRUE(gm().aS->enabled());
  EXPECT_FALSE(follower().follow());

  // Held every frame from now on; the loss screen is not opened again once closed.
  gamemanager::killedno = 1;
  sd::World::Get().Find("Canvas/Fail", true)->SetActive(false);
  Frames(30, true);
  EXPECT_FALSE(Active("Canvas/Fail"));
  EXPECT_EQ(gamemanager::killedno, 0);
  EXPECT_FALSE(follower().follow());
}

TEST_F(PlayerRunnerFixture, TheFinaleReportingTheLossFirstLeavesTheLossScreenToIt) {
  Load();
  gm().winPos = 2;
  // With the state already at loss, the runner still hides the HUD and sets endgame, but does not
  // open the screen itself, so the two tests for a loss cannot both open it.
  gm().stateGame = GameState::loss;  // the finale's own test ran first and closed nothing yet
  Frame(true);
  EXPECT_FALSE(Active("Canvas/Fail"));
  EXPECT_FALSE(Active("Canvas/HUD"));
  EXPECT_TRUE(P().endgame);
}

TEST_F(PlayerRunnerFixture, APlayerWithAPlaceNeverLoses) {
  Load();
  gamemanager::levelRepeat = true;
  gamemanager::killedno = 1;
  // Holding a place exempts the player even with the same winPos of 2 that loses the race above.
  // The statics must then keep their values, as the reset belongs to a loss.
  P().GetComponent<playerForce>()->isWin = true;
  gm().winPos = 2;
  Frames(5, true);
  EXPECT_NE(gm().stateGame, GameState::loss);
  EXPECT_FALSE(Active("Canvas/Fail"));
  EXPECT_FALSE(Param("loose"));
  EXPECT_TRUE(gamemanager::levelRepeat);
  EXPECT_EQ(gamemanager::killedno, 1);
}

// ---- worn items ---------------------------------------------------------------------------------

TEST_F(PlayerRunnerFixture, DressingClearsBothAnchorsAndWearsTheItemsWithoutDancing) {
  // Created before Load and checked after it: the items are put into dd further down, and dressing
  // would not see them if Instance pointed to another object.
  sd::GameObject* root = sd::World::Get().CreateObject("Root");
  DontDestroy* dd = root->AddComponent<DontDestroy>();
  Load();
  ASSERT_EQ(DontDestroy::Instance.get(), dd);
  // One leftover under each anchor, so that clearing only one of the two is noticed.
  sd::World::Get().CreateObject("OldHat", P().skinTrans.get());
  sd::World::Get().CreateObject("OldDeco", P().skinComboTrans.get());

  P().SetCurSkinModel();  // nothing worn: only clears
  // The children are counted after a frame, which gives removals put off until the frame's end
  // time to take effect.
  Frame(false);
  EXPECT_EQ(P().skinTrans->childCount(), 0);
  EXPECT_EQ(P().skinComboTrans->childCount(), 0);

  auto red = std::make_shared<sd::Material>();
  SkinInfo skin;
  skin.typeSkin = SkinType::skin;
  skin.skinMaterial = red;
  SkinInfo dance;
  dance.typeSkin = SkinType::dance;
  dance.name = "dance1";
  // The two kinds are worn together: the skin must reach the mesh at once, as the very same
  // material object, while the dance must not start.
  dd->skinCurrent = {skin, dance};
  P().SetCurSkinModel();
  auto* mesh =
      sd::World::Get().Find("partcipants/Player/Body/Model/Mesh")->GetComponent<sd::SkinnedMeshRenderer>();
  EXPECT_EQ(mesh->sharedMaterial(), red);
  // The finger is up, so Idle is the state to expect; a dance started by dressing would show here
  // instead.
  Frame(false);
  EXPECT_EQ(anim().currentState(), "Idle");  // the worn dance waits for the podium
}

}  // namespace
