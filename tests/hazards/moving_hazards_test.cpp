// The glove, post, referee, bar, block on a path and treadmill belt.
#include <gtest/gtest.h>

#include <map>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/hazards/glovesObs.h"
#include "game/hazards/punch.h"
#include "game/hazards/refree.h"
#include "game/hazards/squareMoveObs.h"
#include "game/hazards/stickObs.h"
#include "game/hazards/threadmill.h"
#include "game/race/gamemanager.h"
#include "tests/hazards/HazardFixture.h"

namespace {

using sd::Vector3;

// Loads small JSON scenes, steps them a counted number of frames and compares each hazard's pose
// or state with a value worked out from its speed. A plain Frames(n) advances 0.1 s a frame, so a
// bar at 2 units a second moves 0.2 units a frame. Checks build on the frames already run in the
// same test, so changing one count shifts the expectations after it. The last test gathers the
// hazards in one scene and stops the time scale.
class MovingHazards : public sdtest::HazardTest {};

// The angle comes back in the 0 to 360 range, so a heading of -90 reads as 270. The path must name
// an existing object, because the result of Find is dereferenced unchecked.
float Yaw(const std::string& path) { return sd::World::Get().Find(path)->transform().eulerAngles().y; }

TEST_F(MovingHazards, BarSlidesBetweenItsEndsAtItsSpeed) {
  Load(R"({"objects": [
    {"name": "A", "position": [-2, 0, 0]}, {"name": "B", "position": [2, 0, 0]}, {"name": "Same", "position": [5, 0, 0]},
    {"name": "bar", "components": [{"type": "stickObs", "startPos": "A", "lastPos": "B", "moveSpeed": 2}]},
    {"name": "stuck", "position": [5, 0, 0], "components": [{"type": "stickObs", "startPos": "Same", "lastPos": "Same"}]}]})");
  // The bar has no position in the scene, so it starts at the origin, halfway between the ends.
  // Reaching A at x = -2 takes 1 s, and the ten frames after the turn bring it back to 0.
  sd::Transform& bar = Obj("bar").transform();
  auto& stuck = Get<stickObs>("stuck");
  Frames(5);  // first towards startPos: 1 unit in 0.5 s
  EXPECT_NEAR(bar.position().x, -1, 1e-4);
  Frames(5);  // arrives at A and turns
  EXPECT_TRUE(bar.gameObject().GetComponent<stickObs>()->change());
  Frames(10);
  EXPECT_NEAR(bar.position().x, 0, 1e-4);

  // Coinciding ends: the bar stays and flips every frame.
  const bool before = stuck.change();
  // Only the relative flip is checked, since the state at this point depends on how many frames
  // ran above. An even number of extra frames restores it, an odd number inverts it.
  Frames(1);
  EXPECT_NE(stuck.change(), before);
  Frames(1);
  EXPECT_EQ(stuck.change(), before);
  EXPECT_EQ(stuck.transform().position(), Vector3(5, 0, 0));
}

TEST_F(MovingHazards, PostSpinsAndBeltScrollsItsOwnMaterialWithoutWrapping) {
  Load(R"({"objects": [
    {"name": "post", "components": [{"type": "punch"}]},
    {"name": "belt", "components": [{"type": "MeshRenderer"}, {"type": "threadmill"}]},
    {"name": "other", "components": [{"type": "MeshRenderer"}]}]})");
  // Both renderers start on one material, so a scroll written to the shared object would show up
  // on it and on the other renderer. The belt's own instance is read through material().
  auto shared = std::make_shared<sd::Material>();
  auto& belt = Get<sd::MeshRenderer>("belt");
  Get<sd::MeshRenderer>("other").setSharedMaterial(shared);
  belt.setSharedMaterial(shared);
  Frames(10);
  EXPECT_NEAR(belt.material()->mainTextureOffset.x, 0.24f, 1e-6);
  EXPECT_NEAR(belt.material()->mainTextureOffset.y, -0.2f, 1e-4);
  EXPECT_EQ(shared->mainTextureOffset, sd::Vector2(0, 0)) << "the shared material is left alone";
  // After 1 s the post has turned 140 degrees in the negative direction, which reads as 220.
  EXPECT_NEAR(Yaw("post"), 360 - 140, 0.05);
  // Together with the first ten frames this makes 10 s. At -0.2 a second the offset reaches -2.0,
  // where a wrapped one would have returned to 0.
  Frames(90);
  EXPECT_NEAR(belt.material()->mainTextureOffset.y, -2.0f, 1e-3) << "the offset runs on past -1";
  EXPECT_NEAR(Get<threadmill>("belt").scrolled(), -2.0f, 1e-3);
}

TEST_F(MovingHazards, GloveTurnsSpinsAndTurnsAQuarterFurther) {
  struct Case {
    const char* what;
    float startYaw;
    double firstFrame;
    bool spinsAtOnce;
  };
  // The heading is -90 in each case. The start yaw and the length of the first frame decide
  // whether the glove gets there in that frame and so begins its free spin.
  const Case cases[] = {
      {"a long frame snaps onto the heading", 0, 0.5, true},
      {"already on its heading", -90, 0.05, true},
      {"a short frame only turns part way", 0, 0.05, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sd::FreshStart();
    Load(R"({"objects": [{"name": "glove", "components": [{"type": "glovesObs"}]}]})");
    Obj("glove").transform().setEulerAngles({0, c.startYaw, 0});
    auto& glove = Get<glovesObs>("glove");
    Frames(1, c.firstFrame);
    EXPECT_EQ(!glove.rotate, c.spinsAtOnce);
    if (!c.spinsAtOnce) {
      // The turn from 0 to -90 passes down through 360, so a value above 270.5 shows both that the
      // glove has left 0 and that it is still short of 270.
      EXPECT_GT(Yaw("glove"), 270.5f);
      continue;
    }
    EXPECT_NEAR(Yaw("glove"), 270, 1.0);
    EXPECT_EQ(glove.heading(), -90);
    // These ten frames last 1 s, so the spin takes the yaw from 270 to about 210. The heading
    // stays at -90 meanwhile, since it belongs to the swing and not to the spin.
    Frames(10);  // free spin at -60 degrees a second
    EXPECT_NEAR(Yaw("glove"), 270 - 60, 1.5);
    Frames(13);  // 1.5 s and 0.5 s later the next heading, a quarter further
    EXPECT_TRUE(glove.rotate);
    EXPECT_EQ(glove.heading(), -180);
  }
}

TEST_F(MovingHazards, TheGloveHeadingKeepsFallingAndIsNeverWrapped) {
  Load(R"({"objects": [{"name": "glove", "components": [{"type": "glovesObs", "speed": 0}]}]})");
  auto& glove = Get<glovesObs>("glove");
  Frames(200);  // with no free spin each swing settles on its heading and waits 2 s
  // Counting from -90 in quarters, -450 is the fifth heading. It lies beyond a full turn, so a
  // heading folded back into one circle could not reach it.
  EXPECT_LE(glove.heading(), -450);
}

TEST_F(MovingHazards, BlockTravelsItsWayPointsFirstTwoLegsSlow) {
  Load(R"({"objects": [
    {"name": "Path", "children": [{"name": "P1", "position": [2, 0, 0]}, {"name": "P2", "position": [2, 0, 2]},
                                  {"name": "P3", "position": [0, 0, 2]}]},
    {"name": "Extra", "position": [0, 0, 0]},
    {"name": "block", "components": [{"type": "squareMoveObs", "pathWays": "Path", "pathWayList": ["Extra"], "moveSpeed": 99}]}]})");
  // The list becomes Extra, P1, P2, P3. The block starts on Extra, so the first frame only moves
  // the target on. The moveSpeed of 99 in the scene has no effect, because the component sets 5 or
  // 10 itself.
  auto& block = Get<squareMoveObs>("block");
  Frames(1);
  EXPECT_EQ(block.pathWayList.size(), 4u) << "the scene's entry, then the children";
  EXPECT_EQ(block.target(), 1) << "already on the scene's entry";
  Frames(2);
  EXPECT_FLOAT_EQ(block.moveSpeed, 5);
  EXPECT_NEAR(Pos("block").x, 1.0f, 1e-4);
  Frames(2);
  EXPECT_EQ(block.target(), 2);
  // From P1 on the speed is 10, so one frame covers 1 unit of the 2 units to P2.
  Frames(1);
  EXPECT_FLOAT_EQ(block.moveSpeed, 10);
  EXPECT_NEAR(Pos("block").z, 1.0f, 1e-4);
  // One frame finishes the leg to P2 and two more cover the 2 units to P3. The target then equals
  // the list size, and the next frame spends itself on resetting it to 0.
  Frames(3);
  EXPECT_EQ(block.target(), 4) << "past the last way point";
  Frames(1);
  EXPECT_EQ(block.target(), 0);
  EXPECT_EQ(Pos("block"), Vector3(0, 0, 2)) << "one still frame";
  Frames(1);
  EXPECT_FLOAT_EQ(block.moveSpeed, 5);
  EXPECT_NEAR(Pos("block").z, 1.5f, 1e-4);
}

TEST_F(MovingHazards, BlockWithNoOrOneWayPoint) {
  Load(R"({"objects": [
    {"name": "Empty"}, {"name": "One", "children": [{"name": "P", "position": [1, 0, 0]}]},
    {"name": "none", "position": [5, 0, 0], "components": [{"type": "squareMoveObs", "pathWays": "Empty"}]},
    {"name": "single", "components": [{"type": "squareMoveObs", "pathWays": "One"}]}]})");
  auto& none = Get<squareMoveObs>("none");
  auto& single = Get<squareMoveObs>("single");
  Frames(1);
  EXPECT_NEAR(Pos("single").x, 0.5f, 1e-4) << "5 units a second";
  Frames(1);
  EXPECT_EQ(single.target(), 1) << "arrived";
  Frames(1);
  EXPECT_EQ(single.target(), 0) << "one still frame, then the first way point again";
  // With a single way point the target goes on switching between 1 and 0, but the block already
  // stands on that point, so its position must not change in either state.
  for (int i = 0; i < 5; ++i) {
    Frames(1);
    EXPECT_EQ(Pos("single"), Vector3(1, 0, 0));
  }
  EXPECT_EQ(none.target(), 0);
  EXPECT_EQ(Pos("none"), Vector3(5, 0, 0));
}

TEST_F(MovingHazards, AtTimeScaleZeroEverythingStandsButTheRefereeStillTurns) {
  Load(R"({"objects": [
    {"name": "partcipants", "children": [{"name": "Player", "position": [0, 0, 10]}]},
    {"name": "gamemanager", "components": [{"type": "gamemanager", "playerPos": "partcipants/Player"}]},
    {"name": "A", "position": [-3, 0, 0]}, {"name": "B", "position": [3, 0, 0]},
    {"name": "Path", "children": [{"name": "P1", "position": [4, 0, 4]}]},
    {"name": "glove", "components": [{"type": "glovesObs"}]},
    {"name": "spinner", "rotation": {"euler": [0, -90, 0]}, "components": [{"type": "glovesObs"}]},
    {"name": "post", "components": [{"type": "punch"}]},
    {"name": "bar", "components": [{"type": "stickObs", "startPos": "A", "lastPos": "B"}]},
    {"name": "block", "components": [{"type": "squareMoveObs", "pathWays": "Path"}]},
    {"name": "belt", "components": [{"type": "MeshRenderer"}, {"type": "threadmill"}]},
    {"name": "referee", "position": [0, 0, 0], "components": [{"type": "refree"}]}]})");
  // The spinner starts at yaw -90, its first heading, so it is in its free spin before time stops,
  // while the glove is still in its first swing. That covers both states.
  Frames(2);  // the spinner is on its heading and spinning
  ASSERT_FALSE(Get<glovesObs>("spinner").rotate);
  const char* movers[] = {"glove", "spinner", "post", "bar", "block"};
  std::map<std::string, std::pair<Vector3, sd::Quaternion>> before;
  for (const char* m : movers) before[m] = {Pos(m), Obj(m).transform().rotation()};
  const float scrolled = Get<threadmill>("belt").scrolled();

  sd::Time::setTimeScale(0);
  Obj("partcipants/Player").transform().setPosition({10, 0, 0});
  // Thirty frames would be 3 s at normal scale, longer than the spinner's 2 s wait. A wait counted
  // in unscaled time would have ended by now and set rotate.
  Frames(30);
  for (const char* m : movers) {
    EXPECT_EQ(Pos(m), before[m].first) << m;
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_GT(std::fabs(glm::dot(Obj(m).transform().rotation(), before[m].second)), 1 - 1e-6) << m;
  }
  EXPECT_FALSE(Get<glovesObs>("spinner").rotate) << "its 2 s wait stands still";
  EXPECT_EQ(Get<threadmill>("belt").scrolled(), scrolled);
  EXPECT_NEAR(glm::dot(Obj("referee").transform().forward(), Vector3(1, 0, 0)), 1, 1e-4)
      << "the referee faces the player wherever it goes";
}

}  // namespace
