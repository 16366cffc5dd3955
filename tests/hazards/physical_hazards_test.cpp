// Laser gates, balls, the stone dropper and its stones.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "game/hazards/DropStones.h"
#include "game/hazards/balls.h"
#include "game/hazards/laser.h"
#include "game/hazards/stoneobs.h"
#include "tests/hazards/HazardFixture.h"

namespace {

using sd::Vector3;

// Checks the hazards by loading small JSON scenes, stepping frames and reading positions,
// colliders and flags back through the object paths. Where Frames gets no second argument the
// numbers count on 0.1 s a frame: a gate at 5 units a second moves 0.5 in one. Timed expectations
// below are frame counts on that step, so changing it breaks them together.
class PhysicalHazards : public sdtest::HazardTest {};

// Turns its object to `to` in its late update once armed: a camera that jumps after the hazards'
// updates, as one following a runner sent back to a respawn point does.
class CameraJump : public sd::Behaviour {
  SD_COMPONENT(CameraJump)
 public:
  // One shot: the late update clears it, so a test arms it again for each jump.
  bool armed = false;
  sd::Vector3 to{0, 0, 0};
  // The turn comes in the late phase on purpose: every ordinary update of the frame has by then
  // seen the old view.
  void LateUpdate() override {
    if (armed) transform().setEulerAngles(to);
    armed = false;
  }
};
// Makes the type name usable in a scene, which is how the Eye object below gets it.
SD_REGISTER_COMPONENT_BASE(CameraJump, sd::Behaviour)
void CameraJump::Register(sd::TypeBuilder<CameraJump>&) {}

// A runner as the course has them: a kinematic body tagged on the root, its collider a trigger
// on a child.
constexpr const char* kRunner = R"({"name": "runner", "tag": "AI", "position": [2, 0, 0],
  "components": [{"type": "Rigidbody", "isKinematic": true}],
  "children": [{"name": "BodyCollider", "layer": 8, "components": [
    {"type": "CapsuleCollider", "isTrigger": true, "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]}]}]})";

// Takes the bare list of objects, separated by commas and with none after the last, since the text
// goes into the array as it is.
std::string Scene(const std::string& objects) { return R"({"objects": [)" + objects + "]}"; }

// The gate starts midway between A at x -2 and B at x 2, so it needs four frames of 0.5 to reach
// B. The ground's top is at y 0 (centre -0.5, height 1), and the runner's capsule, centred 0.9 up
// and 1.8 high, tops out at 1.8 under B.
TEST_F(PhysicalHazards, GateShuttlesAndItsBeamEndsOnWhatItMeetsFirst) {
  const std::string scene = Scene(std::string(R"(
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
    {"name": "A", "position": [-2, 3, 0]}, {"name": "B", "position": [2, 3, 0]},
    {"name": "gate", "position": [0, 3, 0], "components": [
      {"type": "LineRenderer"},
      {"type": "laser", "rayPos": "gate/Emitter", "startPos": "A", "LastPos": "B", "directions": "Down"}],
     "children": [{"name": "Emitter", "position": [0, -0.2, 0]}]},
    {"name": "Same", "position": [8, 3, 0]},
    {"name": "still", "position": [8, 3, 0], "components": [
      {"type": "LineRenderer"}, {"type": "laser", "rayPos": "still", "startPos": "Same", "LastPos": "Same", "directions": 2}]},
    {"name": "Blocker", "position": [20, 1, 0], "components": [{"type": "BoxCollider"}]},
    )") + kRunner);
  Load(scene.c_str());
  auto& beam = Get<sd::LineRenderer>("gate");
  auto& still = Get<laser>("still");
  auto& stillBeam = Get<sd::LineRenderer>("still");

  Frames(1);  // first towards LastPos, 5 units a second
  EXPECT_NEAR(Pos("gate").x, 0.5f, 1e-4);
  EXPECT_NEAR(beam.GetPosition(0).y, 2.8f, 1e-4);
  EXPECT_NEAR(beam.GetPosition(1).y, 0, 1e-3) << "down to the ground";
  Frames(3);  // over the runner at B: the beam stops on its head, whoever owns the collider
  EXPECT_TRUE(Get<laser>("gate").headingForStart());
  EXPECT_NEAR(beam.GetPosition(1).x, 2, 1e-3);
  EXPECT_NEAR(beam.GetPosition(1).y, 1.8f, 1e-3);

  // Coinciding ends: flips every frame and stays, and its beam is still drawn.
  EXPECT_EQ(Pos("still"), Vector3(8, 3, 0));
  // Only the change matters, not which way it heads: with both ends at one point it arrives in
  // each frame and turns round again.
  const bool flip = still.headingForStart();
  Frames(1);
  EXPECT_NE(still.headingForStart(), flip);
  EXPECT_EQ(Pos("still"), Vector3(8, 3, 0));
  EXPECT_NEAR(stillBeam.GetPosition(1).y, 0, 1e-3);

  // Paused: the gate stands, the beam is still recast.
  sd::Time::setTimeScale(0);
  // Taken after the pause begins, so any movement in the next two frames shows.
  const Vector3 at = Pos("gate");
  // From x 20, out of the way, to right under the still gate. A box of side 1 centred at y 1 has
  // its top at 1.5, which is where the beam must now end.
  Obj("Blocker").transform().setPosition({8, 1, 0});
  // Hands the new position to physics before the next cast; with the clock stopped the test does
  // not rely on a physics step to do it.
  sd::Physics::SyncTransforms();
  Frames(2);
  EXPECT_EQ(Pos("gate"), at);
  EXPECT_NEAR(stillBeam.GetPosition(1).y, 1.5f, 1e-3) << "shortened by what appeared under it";

  // Nothing under the beam any more: it keeps its last end point.
  sd::Time::setTimeScale(1);
  // Kept to compare exactly: the gate moves on while the end point must not follow it. Blocker
  // stands at x 8 by now, beyond the gate's track of -2 to 2, so it cannot catch the beam.
  const Vector3 last = beam.GetPosition(1);
  Obj("Ground").SetActive(false);
  Obj("runner").SetActive(false);
  Frames(3);
  EXPECT_NE(Pos("gate"), at);
  EXPECT_EQ(beam.GetPosition(1), last);
}

// The gate is loaded pitched by -90 degrees, which carries its own down (0, -1, 0) to (0, 0, 1)
// and its forward (0, 0, 1) to (0, 1, 0), while left and right stay as they are. Turning it
// afterwards must not change the beam's direction.
TEST_F(PhysicalHazards, TheBeamAxisIsTakenOnceFromTheGate) {
  const std::pair<const char*, Vector3> cases[] = {{"Up", {0, 0, -1}},
                                                   {"Forward", {0, 1, 0}},
                                                   {"Down", {0, 0, 1}},
                                                   {"Right", {1, 0, 0}},
                                                   {"Left", {-1, 0, 0}}};
  for (const auto& [name, expected] : cases) {
    // Each case loads another object called gate, so the world is emptied first and the lookup by
    // name cannot find the last one.
    sd::FreshStart();
    const std::string scene = std::string(R"({"objects": [{"name": "gate", "rotation": {"euler": [-90, 0, 0]},
      "components": [{"type": "laser", "directions": ")") +
                              name + R"("}]}]})";
    Load(scene.c_str());
    // The axis is taken in this frame, so it has to run before the gate is turned.
    Frames(1);
    Obj("gate").transform().setEulerAngles({0, 45, 0});
    Frames(1);
    const Vector3 d = Get<laser>("gate").beamDirection();
    EXPECT_NEAR(glm::distance(d, expected), 0, 1e-5) << name;
  }
}

// The gate's ends coincide, so its beam stays at x 0 and only two things vary: where the camera
// looks and whether Blocker is under the beam. The end is at y 0 on bare ground and at 1.5 on
// Blocker, and the box is moved between checks so that a stale end point differs from a fresh one.
TEST_F(PhysicalHazards, ABeamNoCameraShowsIsNotCastAndComesBackFreshInView) {
  // The camera comes first, so its late update runs before the gate's, as in a level.
  Load(R"({"objects": [
    {"name": "Eye", "position": [0, 2, -10], "components": [{"type": "Camera"}, {"type": "CameraJump"}]},
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
    {"name": "Blocker", "position": [20, 1, 0], "components": [{"type": "BoxCollider"}]},
    {"name": "Same", "position": [0, 3, 0]},
    {"name": "gate", "position": [0, 3, 0], "components": [
      {"type": "LineRenderer"}, {"type": "laser", "rayPos": "gate", "startPos": "Same", "LastPos": "Same", "directions": "Down"}]}]})");
  auto& gate = Get<laser>("gate");
  auto& beam = Get<sd::LineRenderer>("gate");
  sd::Transform& eye = Obj("Eye").transform();
  // Syncs physics after each move, so the next cast meets the box where it was put, also while
  // time is paused.
  auto moveBlocker = [&](const Vector3& to) {
    Obj("Blocker").transform().setPosition(to);
    sd::Physics::SyncTransforms();
  };

  Frames(1);
  EXPECT_TRUE(gate.beamCast());
  EXPECT_TRUE(beam.enabled());
  EXPECT_NEAR(beam.GetPosition(1).y, 0, 1e-3);

  // Turned away: not cast, and not drawn with the ends it had.
  eye.setEulerAngles({0, 180, 0});
  Frames(1);
  EXPECT_FALSE(gate.beamCast());
  EXPECT_FALSE(beam.enabled());
  // Put under the beam while nobody looks: a cast made now would pull the end up from 0 to 1.5.
  moveBlocker({0, 1, 0});
  Frames(2);
  EXPECT_FALSE(gate.beamCast());
  EXPECT_FALSE(beam.enabled());
  EXPECT_NEAR(beam.GetPosition(1).y, 0, 1e-3) << "not recast out of view";

  // Turned back: cast before the picture, ending on what is under it now.
  eye.setEulerAngles({0, 0, 0});
  Frames(1);
  EXPECT_TRUE(gate.beamCast());
  EXPECT_TRUE(beam.enabled());
  EXPECT_NEAR(beam.GetPosition(1).y, 1.5f, 1e-3);

  // Paused and out of view: still not cast.
  sd::Time::setTimeScale(0);
  eye.setEulerAngles({0, 180, 0});
  Frames(2);
  EXPECT_FALSE(gate.beamCast());
  EXPECT_FALSE(beam.enabled());

  // A jump after the gate's update, from looking away to looking at it: cast in the same frame.
  moveBlocker({20, 1, 0});
  // The camera still looks away when the gate updates in this frame, and turns back only in its
  // late update, so the gate has to look again after that. The clock is still paused, which does
  // not hold back late updates.
  auto& jump = Get<CameraJump>("Eye");
  jump.armed = true;
  jump.to = {0, 0, 0};
  Frames(1);
  EXPECT_TRUE(gate.beamCast());
  EXPECT_TRUE(beam.enabled());
  EXPECT_NEAR(beam.GetPosition(1).y, 0, 1e-3);

  // With its camera gone, the gate casts every frame again.
  Obj("Eye").SetActive(false);
  // The last cast ended at 0, so an end at 1.5 proves a new one without a camera.
  moveBlocker({0, 1, 0});
  Frames(1);
  EXPECT_TRUE(gate.beamCast());
  EXPECT_NEAR(beam.GetPosition(1).y, 1.5f, 1e-3);
}

TEST_F(PhysicalHazards, AControllingBallWearsARandomColourAndPassesThroughForASecond) {
  Load(R"({"objects": [{"name": "ball", "components": [
      {"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}, {"type": "balls"}],
    "children": [{"name": "Mesh", "components": [{"type": "MeshRenderer"}]}]}]})");
  // Set before the first frame, so the ball finds a shared material when it picks its colour. The
  // test keeps its own pointer to see that the shared one stays white.
  auto shared = std::make_shared<sd::Material>();
  Get<sd::MeshRenderer>("ball/Mesh").setSharedMaterial(shared);
  Frames(1);
  auto& box = Get<sd::BoxCollider>("ball");
  EXPECT_TRUE(box.isTrigger());
  const sd::Color c = Get<balls>("ball").colour();
  EXPECT_EQ(Get<sd::MeshRenderer>("ball/Mesh").material()->color, c);
  EXPECT_EQ(c.a, 1);
  EXPECT_EQ(shared->color, sd::Color::white()) << "its own material instance";
  sd::Time::setTimeScale(0);
  // Two seconds of frames, twice the pass-through time, yet none of it counts at time scale 0.
  Frames(20);
  EXPECT_TRUE(box.isTrigger()) << "the second stands still while paused";
  sd::Time::setTimeScale(1);
  // With the first frame this makes 1.1 s of game time, just past the second.
  Frames(10);
  EXPECT_FALSE(box.isTrigger());
}

// The ball hovers above the target without gravity until it is solid, then is let fall on it. Both
// boxes have side 1, so from a height of 1.6 the gap to close is 0.6. The three cases show that
// the tag and the rigid body are both needed for a slam.
TEST_F(PhysicalHazards, AControllingBallSlamsDownOnlyEnemyBodies) {
  struct Case {
    const char* what;
    const char* tag;
    bool body;
    // Expected outcome: the target is frozen, held and then thrown down.
    bool slammed;
  };
  const Case cases[] = {
      {"an enemy body", "enemy", true, true},
      {"an enemy without a rigid body", "enemy", false, false},
      {"another body", "Untagged", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sd::FreshStart();
    const std::string target = std::string(R"({"name": "target", "tag": ")") + c.tag + R"(", "components": [
        {"type": "BoxCollider"})" +
                               (c.body ? R"(, {"type": "Rigidbody", "useGravity": false, "mass": 10})" : "") +
                               "]}";
    const std::string scene = Scene(target + R"(, {"name": "ball", "position": [0, 1.6, 0], "components": [
        {"type": "Rigidbody", "useGravity": false}, {"type": "BoxCollider"}, {"type": "balls"}]})");
    Load(scene.c_str());
    // 1.2 s, past the second in which the ball is a trigger and would fall through without a
    // strike.
    Frames(12);  // solid again
    auto& box = Get<sd::BoxCollider>("ball");
    ASSERT_FALSE(box.isTrigger());
    Get<sd::Rigidbody>("ball").setUseGravity(true);
    // Null in the case without a rigid body; it is dereferenced only after the cases that expect
    // no slam have been skipped.
    sd::Rigidbody* body = Obj("target").GetComponent<sd::Rigidbody>();
    // Short steps, at most 0.8 s in all, and the loop stops at the strike, so the target is looked
    // at while still frozen. Without a slam it runs out its 40 steps.
    for (int i = 0; i < 40 && !box.isTrigger(); ++i) Frames(1, 0.02);
    EXPECT_EQ(box.isTrigger(), c.slammed) << "a strike makes the ball pass through again";
    EXPECT_EQ(Get<balls>("ball").held(), c.slammed ? body : nullptr);
    if (!c.slammed) continue;
    EXPECT_TRUE(body->isKinematic()) << "frozen";
    // 0.6 s outlasts the freeze. The impulse then gives 150 / 10 = 15 units a second downwards,
    // and the check at 12 leaves some room.
    Frames(6);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_LT(body->velocity().y, -12) << "an impulse of 150 down on a body of mass 10";
  }
}

// Each bump starts its own delayed call, and every call sets the same fixed local position, so two
// bumps do not sink the ball twice as deep. The stranger is built like the runner, a kinematic
// root with a trigger on a child, but lacks the runner's tag.
TEST_F(PhysicalHazards, APlainBallSinksOnceForEveryRunnerBump) {
  const std::string scene = Scene(std::string(R"(
    {"name": "Floor", "position": [0, 1, 0], "children": [
      {"name": "ball", "tag": "enemy", "position": [2, 0.25, 3], "components": [
        {"type": "SphereCollider", "radius": 0.25}, {"type": "balls", "controller": false}]}]},
    {"name": "stranger", "position": [0, 0, -20], "components": [{"type": "Rigidbody", "isKinematic": true}],
     "children": [{"name": "Shape", "components": [{"type": "BoxCollider", "isTrigger": true}]}]},
    )") + kRunner);
  Load(scene.c_str());
  sd::Transform& ball = Obj("Floor/ball").transform();
  // Local positions under Floor, which is raised by 1: the unsunk ball is at 1.25 in the world.
  // Only y changes when it sinks.
  const Vector3 up(2, 0.25f, 3), sunk(2, -0.2558731f, 3);
  // Well away from the ball, so the first frame passes without a bump.
  Obj("runner").transform().setPosition({2, 0, -10});
  Frames(1);
  EXPECT_EQ(Get<balls>("Floor/ball").sunkPosition(), sunk);

  // The capsule now spans y 0.5 to 2.3 in the world, around the ball at 1.25.
  Obj("runner").transform().setPosition({2, 0.5f, 3});  // runs into it
  Frames(3);
  EXPECT_EQ(ball.localPosition(), up) << "0.7 s after the bump";
  // Called by hand because the runner is still inside the ball, so physics reports no new entry.
  // It comes about 0.3 s after the first bump: the first call falls due within the next six
  // frames, the second only in the three after the ball is put back up.
  Get<balls>("Floor/ball").OnTriggerEnter(Get<sd::CapsuleCollider>("runner/BodyCollider"));  // and again
  Frames(6);
  EXPECT_EQ(ball.localPosition(), sunk);
  ball.setLocalPosition(up);
  Frames(3);
  EXPECT_EQ(ball.localPosition(), sunk) << "the second bump's call puts it at the same place";

  // Takes the runner out, with two frames to settle, so that no bump of its own can sink the ball
  // during the stranger's turn.
  Obj("runner").transform().setPosition({2, 0, -30});
  Frames(2);
  ball.setLocalPosition(up);
  Get<balls>("Floor/ball").OnTriggerEnter(Get<sd::BoxCollider>("stranger/Shape"));
  // A full second, longer than the delay of a bump, so a call wrongly started would have shown.
  Frames(10);
  EXPECT_EQ(ball.localPosition(), up) << "only runners bump it";
}

// Three stones wait disabled until the dropper starts them. Beside the full row stand the two edge
// cases: a dropper without children, and one whose childNo already equals its number of children.
// Neither has anything to release.
TEST_F(PhysicalHazards, TheDropperReleasesOneStoneAtATimeInChildOrder) {
  Load(R"({"objects": [
    {"name": "row", "components": [{"type": "stoneobs"}], "children": [
      {"name": "S0", "position": [0, 5, 0], "components": [{"type": "DropStones", "enabled": false, "valueY": 1}]},
      {"name": "S1", "position": [2, 5, 0], "components": [{"type": "DropStones", "enabled": false, "valueY": 1}]},
      {"name": "S2", "position": [4, 5, 0], "components": [{"type": "DropStones", "enabled": false, "valueY": 1}]}]},
    {"name": "empty", "components": [{"type": "stoneobs"}]},
    {"name": "done", "components": [{"type": "stoneobs", "childNo": 1}], "children": [
      {"name": "S0", "components": [{"type": "DropStones", "enabled": false}]}]}]})");
  auto& row = Get<stoneobs>("row");
  row.TurnOnBool();
  // A second call while the first is under way must not bring a second run of releases; the
  // spacing checked below would show it.
  row.TurnOnBool();
  Get<stoneobs>("empty").TurnOnBool();
  Get<stoneobs>("done").TurnOnBool();

  std::vector<double> released;
  // Two seconds in steps of 0.05, fine enough to tell releases 0.2 s apart, which are four frames
  // from each other.
  for (int frame = 0; frame < 40; ++frame) {
    const size_t before = released.size();
    Frames(1, 0.05);
    // Starts at the first stone not yet recorded, so one released in order is noted once, with the
    // time of the frame it was first seen in.
    for (size_t i = released.size(); i < 3; ++i)
      if (Get<DropStones>("row/S" + std::to_string(i)).started()) released.push_back(sd::Time::time());
    EXPECT_LE(released.size() - before, 1u) << "never two at once";
  }
  ASSERT_EQ(released.size(), 3u);
  // The small allowance is for rounding in the summed frame times.
  EXPECT_GE(released[1] - released[0], 0.2 - 1e-6);
  EXPECT_GE(released[2] - released[1], 0.2 - 1e-6);
  EXPECT_EQ(row.childNo, 3);
  EXPECT_TRUE(row.armed()) << "the last release re-arms it";
  EXPECT_TRUE(Get<stoneobs>("empty").armed()) << "no routine ever started";
  EXPECT_TRUE(Get<stoneobs>("done").armed());
  EXPECT_FALSE(Get<DropStones>("done/S0").started());
}

// Heights are local to Row, which itself stands at y 1. The stone falls 1 unit a frame, 5 to 4, 3,
// 2 and 1, then rises 2 a frame, to 3 and 5. The other one starts at its target height, so its
// fall and rise have no distance to cover.
TEST_F(PhysicalHazards, AStoneFallsToItsHeightAndRisesBackTwiceAsFast) {
  Load(R"({"objects": [{"name": "Row", "position": [0, 1, 0], "children": [
    {"name": "stone", "position": [0, 5, 0], "components": [{"type": "DropStones", "valueY": 1}]},
    {"name": "level", "position": [3, 5, 0], "components": [{"type": "DropStones", "valueY": 5}]}]}]})");
  auto& stone = Get<DropStones>("Row/stone");
  auto& level = Get<DropStones>("Row/level");
  Frames(1);
  EXPECT_NEAR(Obj("Row/stone").transform().localPosition().y, 4, 1e-4);
  EXPECT_TRUE(stone.falling());
  EXPECT_FALSE(level.falling()) << "already at its height: the fall ends in its first frame";
  EXPECT_TRUE(level.enabled());
  Frames(1);
  EXPECT_FALSE(level.enabled()) << "and it is back at once";
  EXPECT_EQ(Obj("Row/level").transform().localPosition(), Vector3(3, 5, 0));

  Frames(2);  // down at 1 (within 0.1): from now on rising at 20 units a second
  EXPECT_FALSE(stone.falling());
  // The rise is measured from the height really reached, because the fall may end up to 0.1 off
  // its target.
  const float low = Obj("Row/stone").transform().localPosition().y;
  EXPECT_NEAR(low, 1, 0.1);
  sd::Time::setTimeScale(0);
  Frames(5);
  EXPECT_EQ(Obj("Row/stone").transform().localPosition().y, low) << "paused";
  sd::Time::setTimeScale(1);
  Frames(1);
  EXPECT_NEAR(Obj("Row/stone").transform().localPosition().y, low + 2, 1e-4);
  // Brings it to about 5, where it switches itself off, with a frame to spare.
  Frames(2);
  EXPECT_FALSE(stone.enabled());
  EXPECT_NEAR(Obj("Row/stone").transform().localPosition().y, 5, 0.1);
}

// The wait before a release runs on game time. One frame of 0.1 s is too short for it, 2 s of
// paused frames add nothing, and 0.4 s more completes it.
TEST_F(PhysicalHazards, APausedDropperWaitsWithItsRelease) {
  Load(R"({"objects": [{"name": "row", "components": [{"type": "stoneobs"}], "children": [
      {"name": "S0", "components": [{"type": "DropStones", "enabled": false}]}]}]})");
  Get<stoneobs>("row").TurnOnBool();
  // Lets the wait begin before the pause, so it is a wait already under way that has to stand
  // still.
  Frames(1);
  sd::Time::setTimeScale(0);
  Frames(20);
  EXPECT_FALSE(Get<DropStones>("row/S0").enabled());
  sd::Time::setTimeScale(1);
  Frames(4);
  EXPECT_TRUE(Get<DropStones>("row/S0").started());
}

}  // namespace
