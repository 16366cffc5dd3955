/*
 * Checks how a follower carries an object along a spline: its speed, limits, course events,
 * sideways offset and heading. Each test builds a small world with a path object and a runner,
 * steps it by fixed frames, and then compares the runner's position and percent with the path's
 * own figures. A probe on the runner records the operations that triggers call, so their number
 * and order can be compared too. The world is global, so it is started afresh before each test and
 * again wherever a test builds a second course.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/runtime/StandardSystems.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplinePath.h"
#include "tests/spline/SplineProbe.h"

namespace {

using sd::SplineFollower;
using sd::SplinePath;
using sd::Vector2;
using sd::Vector3;

// With this step 60 frames make one second, so at speed 10 a frame covers 1/6 of a unit.
constexpr double kFrame = 1.0 / 60;

// A winding course on flat ground, about 75 units long, starting at the origin.
const std::vector<Vector3> kCourse = {{0, 0, 0},   {0, 0, 15},  {10, 0, 25},
                                      {10, 0, 40}, {-5, 0, 55}, {-5, 0, 65}};

class SplineFollowerTest : public ::testing::Test {
 protected:
  void SetUp() override { sd::FreshStart(); }
  void TearDown() override { sd::ResetAll(); }

  // The probe sits on the runner because triggers call operations on the follower's own object.
  // Call it once per fresh world: it overwrites the pointers below, and an earlier runner would
  // stay in the world and go on moving.
  void Build(const std::vector<Vector3>& points = kCourse, float speed = 10) {
    sd::World& w = sd::World::Get();
    path = w.CreateObject("course")->AddComponent<SplinePath>();
    path->setPoints(points);
    runner = w.CreateObject("runner");
    follower = runner->AddComponent<SplineFollower>();
    follower->spline = path;
    follower->followSpeed = speed;
    probe = runner->AddComponent<SplineProbe>();
  }

  void Frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) sd::World::Get().Step(dt);
  }
  // Steps until the follower has passed `percent` (or stopped).
  void RunTo(double percent) {
    // The cap ends the loop for a follower that stands still or moves backwards and so never gets
    // there; it amounts to about 28 simulated minutes.
    for (int i = 0; i < 100000 && follower->clampedPercent() < percent; ++i) Frames(1);
  }
  Vector3 pos() const { return runner->transform().position(); }

  // These point at objects the world owns, so they are stale after a FreshStart until Build sets
  // them again.
  SplinePath* path = nullptr;
  sd::GameObject* runner = nullptr;
  SplineFollower* follower = nullptr;
  SplineProbe* probe = nullptr;
};

TEST_F(SplineFollowerTest, CoversFollowSpeedUnitsPerSecondAlongTheCurve) {
  for (float speed : {10.0f, 5.5f, 4.0f}) {
    SCOPED_TRACE(speed);
    sd::FreshStart();
    Build(kCourse, speed);
    double travelled = 0;  // measured from the object's own motion, not from the percent
    Vector3 last = pos();
    // 180 frames are 3 seconds. Even the fastest speed covers only 30 of about 75 units, so the
    // end of the path does not cut the distance short.
    for (int i = 0; i < 180; ++i) {
      Frames(1);
      travelled += glm::length(pos() - last);
      last = pos();
    }
    // Straight steps between frames cut the bends slightly, hence the looser 0.3 %, which is 0.09
    // units at speed 10. The distance taken from the percent has no such loss and is held to
    // 0.001.
    EXPECT_NEAR(travelled, speed * 3.0, speed * 3.0 * 0.003);
    EXPECT_NEAR(follower->clampedPercent() * path->length(), speed * 3.0, 1e-3);
  }
}

TEST_F(SplineFollowerTest, ASpeedChangeAppliesFromTheNextAdvance) {
  Build(kCourse, 10);
  Frames(30);
  follower->followSpeed = 4;
  Frames(30);
  // Half a second at 10 and half at 4 make 7 units; the new speed must not be applied to the
  // stretch already covered.
  EXPECT_NEAR(follower->clampedPercent() * path->length(), 10 * 0.5 + 4 * 0.5, 1e-3);
}

TEST_F(SplineFollowerTest, PercentStaysWithinZeroAndOne) {
  // Two seconds at 100 would be 200 units, far past the end. The percent has to be exactly 1, not
  // just near it, and exactly 0 on the way back.
  Build(kCourse, 100);
  Frames(120);
  EXPECT_EQ(follower->clampedPercent(), 1.0);
  EXPECT_NEAR(glm::length(pos() - kCourse.back()), 0, 1e-4);

  follower->followSpeed = -100;
  Frames(120);
  EXPECT_EQ(follower->clampedPercent(), 0.0);
  EXPECT_NEAR(glm::length(pos() - kCourse.front()), 0, 1e-4);

  const double cases[][2] = {{-0.04, 0}, {0.3, 0.3}, {1.5, 1}};
  for (const auto& c : cases) {
    follower->SetPercent(c[0]);
    EXPECT_EQ(follower->clampedPercent(), c[1]) << c[0];
  }
  follower->setStartPercent(-1);
  EXPECT_EQ(follower->clampedPercent(), 0.0);
}

TEST_F(SplineFollowerTest, FrozenWhileTheComponentIsDisabledOrFollowIsOff) {
  struct Case {
    const char* what;
    void (*stop)(SplineFollower&);
    void (*resume)(SplineFollower&);
  };
  const Case cases[] = {
      {"component disabled, follow on", [](SplineFollower& f) { f.setEnabled(false); },
       [](SplineFollower& f) { f.setEnabled(true); }},
      {"follow off", [](SplineFollower& f) { f.SetFollow(false); },
       [](SplineFollower& f) { f.SetFollow(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sd::FreshStart();
    Build();
    path->triggers = {{0.3, {"Enter"}, ""}};
    Frames(10);
    c.stop(*follower);
    const double percent = follower->clampedPercent();
    // A frozen follower must leave the object where others put it, so the position is compared
    // exactly after 60 frames.
    runner->transform().setPosition({50, 0, 50});  // e.g. knocked aside by a hit
    Frames(60);
    EXPECT_EQ(follower->clampedPercent(), percent);
    EXPECT_EQ(pos(), Vector3(50, 0, 50));
    c.resume(*follower);
    Frames(1);
    EXPECT_GT(follower->clampedPercent(), percent);
    // Resuming goes on from the kept percent, not from where the object was moved to: one frame
    // later the runner is back on the path.
    EXPECT_NEAR(glm::length(pos() - follower->Evaluate(follower->clampedPercent())), 0, 1e-4);
  }
}

TEST_F(SplineFollowerTest, FiresTriggersOncePerForwardCrossingInPercentOrder) {
  Build();
  auto* second = runner->AddComponent<SplineProbe>();
  auto* elsewhere = path->gameObject().AddComponent<SplineProbe>();
  // Listed with the later trigger first, so the test fails if they fire in list order. The
  // operations inside one trigger do keep their order: "Exit", then "Enter".
  path->triggers = {{0.6, {"Exit", "Enter"}, "b"}, {0.3, {"Enter"}, "a"}};
  RunTo(0.45);
  EXPECT_EQ(probe->ops(), (std::vector<std::string>{"Enter"}));
  EXPECT_GE(probe->calls[0].percent, 0.3);
  // One frame moves 10 / 60 of a unit, about 0.002 of the path, so the event must come within that
  // much of 0.3.
  EXPECT_LT(probe->calls[0].percent, 0.3 + 10 * kFrame / path->length() + 1e-9);  // in the frame it passed
  Frames(600);
  EXPECT_EQ(probe->ops(), (std::vector<std::string>{"Enter", "Exit", "Enter"}));
  EXPECT_EQ(second->ops(), probe->ops());  // every component of the runner that has the operation
  EXPECT_TRUE(elsewhere->calls.empty());   // but nothing on other objects

  // Set back before both: they fire again, here both within one long frame, still in order.
  follower->SetPercent(0.1);
  // 200 * 0.25 is 50 units, roughly two thirds of the course, which takes the runner from 0.1 past
  // both triggers in a single step.
  follower->followSpeed = 200;
  probe->calls.clear();
  Frames(1, 0.25);
  EXPECT_EQ(probe->ops(), (std::vector<std::string>{"Enter", "Exit", "Enter"}));
}

TEST_F(SplineFollowerTest, SetPercentSkipsTheTriggersBetweenAndLeavesTheObject) {
  Build();
  path->triggers = {{0.3, {"Enter"}, ""}, {0.6, {"Exit"}, ""}};
  Frames(5);
  // A respawn: stop, move the object to the target point, set the percent, start again.
  follower->SetFollow(false);
  const Vector3 target = follower->Evaluate(0.5);
  runner->transform().setPosition(target);
  follower->SetPercent(0.5);
  Frames(10);
  EXPECT_EQ(pos(), target);
  EXPECT_EQ(follower->clampedPercent(), 0.5);
  follower->SetFollow(true);
  // Stops just short of 0.6: a trigger at 0.3 that fired late because of the jump would show here,
  // before "Exit" is due.
  RunTo(0.59);
  EXPECT_TRUE(probe->calls.empty());
  RunTo(0.61);
  EXPECT_EQ(probe->ops(), (std::vector<std::string>{"Exit"}));
}

TEST_F(SplineFollowerTest, MovingBackwardsFiresNothing) {
  Build(kCourse, -10);
  path->triggers = {{0.3, {"Enter"}, ""}, {0.6, {"Exit"}, ""}};
  follower->setStartPercent(0.8);
  // Ten seconds at -10 is 100 units, more than the 60 or so from 0.8 back to the start, so both
  // triggers are crossed backwards.
  Frames(600);
  EXPECT_EQ(follower->clampedPercent(), 0.0);
  EXPECT_TRUE(probe->calls.empty());
  follower->followSpeed = 10;
  RunTo(0.31);
  // Crossing backwards does not use a trigger up; it still fires on the next forward pass.
  EXPECT_EQ(probe->ops(), (std::vector<std::string>{"Enter"}));
}

TEST_F(SplineFollowerTest, ATriggerThatMovesTheFollowerEndsThatAdvance) {
  Build(kCourse, 200);
  path->triggers = {{0.3, {"JumpBack", "Enter"}, ""}, {0.4, {"Exit"}, ""}};
  // The target lies beyond the trigger at 0.4, which must not fire: a jump is not a crossing.
  // "Enter", next in the same trigger's list, is dropped too, and the percent stays at exactly 0.5
  // because the rest of the 50-unit step is given up.
  probe->jumpTo = 0.5;
  follower->SetPercent(0.2);
  Frames(1, 0.25);  // far enough to cross both
  EXPECT_EQ(probe->ops(), (std::vector<std::string>{"JumpBack"}));
  EXPECT_EQ(follower->clampedPercent(), 0.5);
}

TEST_F(SplineFollowerTest, CallsTheEndOperationOncePerArrival) {
  Build(kCourse, 30);
  path->endOperation = "OnPathEnd";
  // A trigger at exactly 1.0 must still fire, and before the end operation.
  path->triggers = {{1.0, {"Exit"}, "finish line"}};
  // The end is reached after about 2.5 of these 10 seconds; for the rest the runner waits there
  // and must not report its arrival again.
  Frames(600);
  EXPECT_EQ(probe->ops(), (std::vector<std::string>{"Exit", "OnPathEnd"}));
  EXPECT_EQ(probe->calls.back().percent, 1.0);
  // Going back before the end arms both the trigger and the end operation for a second arrival.
  follower->SetPercent(0.9);
  Frames(600);
  EXPECT_EQ(probe->count("OnPathEnd"), 2);
  EXPECT_EQ(probe->count("Exit"), 2);
}

TEST_F(SplineFollowerTest, OffsetIsSidewaysOnTheLevelRightAxisAndHeightOnWorldUp) {
  struct Case {
    const char* what;
    std::vector<Vector3> points;
    // The direction of travel with its climb taken out, and the level axis to its right. The ramp
    // (0, 8, 20) therefore has the heading (0, 0, 1).
    Vector3 heading, right;
  };
  const Case cases[] = {
      {"climbing ramp along +z", {{0, 0, 0}, {0, 8, 20}}, {0, 0, 1}, {1, 0, 0}},
      {"level run along +x", {{0, 0, 0}, {20, 0, 0}}, {1, 0, 0}, {0, 0, -1}},
      {"descent along -x", {{0, 0, 0}, {-20, -5, 0}}, {-1, 0, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sd::FreshStart();
    Build(c.points, 5);
    // The first number goes sideways, the second straight up, even on a slope. On the run along
    // +x, where right is (0, 0, -1), the runner stands at the path point plus (0, 3, -2).
    follower->motion().offset = Vector2(2, 3);
    Frames(30);
    const Vector3 onPath = follower->Evaluate(follower->clampedPercent());
    EXPECT_NEAR(glm::length(pos() - (onPath + c.right * 2.0f + Vector3(0, 3, 0))), 0, 1e-4);
    // Turned about world up only: upright, facing the level direction, its right is the offset's.
    const sd::Transform& t = runner->transform();
    EXPECT_NEAR(glm::length(t.up() - Vector3(0, 1, 0)), 0, 1e-5);
    EXPECT_NEAR(glm::length(t.forward() - c.heading), 0, 1e-5);
    EXPECT_NEAR(glm::length(t.right() - c.right), 0, 1e-5);
  }
}

TEST_F(SplineFollowerTest, WithoutTheRotationFlagTheRotationIsLeftAlone) {
  Build();
  const sd::Quaternion tilted = sd::math::Euler({10, 200, 30});
  runner->transform().setRotation(tilted);
  follower->motion().applyRotationY = false;
  follower->motion().offset = Vector2(0, 1);
  Frames(120);
  // A quaternion and its negative are the same rotation, so the absolute value of the dot product
  // is compared with 1.
  EXPECT_NEAR(std::fabs(glm::dot(runner->transform().rotation(), tilted)), 1, 1e-6);
  // The position, offset included, still follows the path; the flag governs the rotation alone.
  EXPECT_NEAR(glm::length(pos() - follower->Evaluate(follower->clampedPercent()) - Vector3(0, 1, 0)), 0,
              1e-4);
  follower->motion().applyRotationY = true;
  Frames(1);
  EXPECT_NEAR(glm::length(runner->transform().up() - Vector3(0, 1, 0)), 0, 1e-5);
}

TEST_F(SplineFollowerTest, StaysUprightAndKeepsItsHeadingUpALadder) {
  // Run along +z, then straight up.
  Build({{0, 0, 0}, {0, 0, 10}, {0, 10, 10}, {0, 20, 10}}, 6);
  follower->motion().offset = Vector2(1.5f, 0);
  bool climbed = false;
  // On the vertical part the path has no level direction to face, so the heading from the run
  // before it must be kept. The frame limit ends the loop if the runner gets stuck.
  for (int i = 0; i < 600 && follower->clampedPercent() < 1; ++i) {
    Frames(1);
    const sd::Transform& t = runner->transform();
    const Vector3 onPath = follower->Evaluate(follower->clampedPercent());
    ASSERT_NEAR(glm::length(t.up() - Vector3(0, 1, 0)), 0, 1e-5) << "frame " << i;
    ASSERT_NEAR(glm::length(t.forward() - Vector3(0, 0, 1)), 0, 1e-5) << "frame " << i;
    ASSERT_NEAR(glm::length(pos() - onPath - Vector3(1.5f, 0, 0)), 0, 1e-4) << "frame " << i;
    climbed = climbed || onPath.y > 15;
  }
  // Without this the test could pass on a runner that never left the ground.
  EXPECT_TRUE(climbed);
}

TEST_F(SplineFollowerTest, AFollowerWithoutAPathStaysPutAndSaysSo) {
  Build();
  follower->spline = nullptr;
  runner->transform().setPosition({3, 0, 3});
  // Capturing begins after Build, so only the frames without a path are counted. One line for ten
  // frames means the warning is given once and not every frame, and it must name the object.
  sd::LogCapture log(sd::LogLevel::Warning);
  Frames(10);
  EXPECT_EQ(pos(), Vector3(3, 0, 3));
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("runner"));
}

}  // namespace
