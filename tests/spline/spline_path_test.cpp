#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/runtime/StandardSystems.h"
#include "engine/spline/SplinePath.h"

namespace {

using sd::SplinePath;
using sd::Vector3;

class SplinePathTest : public ::testing::Test {
 protected:
  void SetUp() override { sd::FreshStart(); }
  void TearDown() override { sd::ResetAll(); }

  SplinePath& MakePath(const std::vector<Vector3>& points, bool closed = false) {
    sd::GameObject* go = sd::World::Get().CreateObject("path");
    auto* path = go->AddComponent<SplinePath>();
    path->setPoints(points);
    path->setClosed(closed);
    return *path;
  }

  // Length of the curve between two percents, measured with many small chords.
  static double ChordLength(const SplinePath& path, double from, double to, int steps = 2000) {
    double sum = 0;
    Vector3 prev = path.Evaluate(from);
    for (int i = 1; i <= steps; ++i) {
      const Vector3 p = path.Evaluate(from + (to - from) * i / steps);
      sum += glm::length(p - prev);
      prev = p;
    }
    return sum;
  }
};

std::vector<Vector3> QuarterCircle(float radius, int pieces) {
  std::vector<Vector3> pts;
  for (int i = 0; i <= pieces; ++i) {
    const float a = static_cast<float>(i) / pieces * std::numbers::pi_v<float> / 2;
    pts.emplace_back(radius * std::cos(a), 0, radius * std::sin(a));
  }
  return pts;
}

// Unevenly spaced points with sharp bends: where a poorly parametrised spline misbehaves.
const std::vector<Vector3> kWiggly = {{0, 0, 0}, {1, 0, 4},  {1.2f, 0, 4.3f},
                                      {6, 1, 5}, {6, 2, 12}, {0, 0, 14}};

TEST_F(SplinePathTest, PassesThroughItsControlPointsAndEndsOnTheLast) {
  const SplinePath& path = MakePath(kWiggly);
  EXPECT_NEAR(glm::length(path.Evaluate(0) - kWiggly.front()), 0, 1e-4);
  EXPECT_NEAR(glm::length(path.Evaluate(1) - kWiggly.back()), 0, 1e-4);
  for (const Vector3& p : kWiggly) {
    EXPECT_NEAR(glm::length(path.Evaluate(path.Project(p)) - p), 0, 1e-3) << p.x << "," << p.y << "," << p.z;
  }
}

TEST_F(SplinePathTest, PercentIsProportionalToDistanceAlongTheCurve) {
  const SplinePath& path = MakePath(kWiggly);
  const double total = path.length();
  EXPECT_NEAR(ChordLength(path, 0, 1), total, total * 1e-4);
  const double cases[][2] = {{0, 0.1}, {0.1, 0.35}, {0.35, 0.36}, {0.5, 0.9}, {0.9, 1}};
  for (const auto& c : cases) {
    EXPECT_NEAR(ChordLength(path, c[0], c[1], 500), (c[1] - c[0]) * total, total * 2e-4)
        << c[0] << ".." << c[1];
  }
}

TEST_F(SplinePathTest, LengthOfACircularArcMatchesTheCircle) {
  const SplinePath& path = MakePath(QuarterCircle(10, 6));
  EXPECT_NEAR(path.length(), 10 * std::numbers::pi / 2, 0.02);
  // Halfway along is the arc's middle, 45 degrees round.
  const Vector3 mid = path.Evaluate(0.5);
  EXPECT_NEAR(mid.x, 10 * std::cos(std::numbers::pi / 4), 0.02);
  EXPECT_NEAR(mid.z, 10 * std::sin(std::numbers::pi / 4), 0.02);
}

TEST_F(SplinePathTest, UnevenlySpacedPointsOnALineNeverMakeTheCurveDoubleBack) {
  // A uniform Catmull-Rom overshoots past the short last piece and comes back.
  const SplinePath& path = MakePath({{0, 0, 0}, {0, 0, 1}, {0, 0, 10}, {0, 0, 10.5f}, {0, 0, 30}});
  float prev = -1;
  for (int i = 0; i <= 1000; ++i) {
    const Vector3 p = path.Evaluate(i / 1000.0);
    ASSERT_GE(p.z, prev - 1e-4f) << "at percent " << i / 1000.0;
    EXPECT_NEAR(p.x, 0, 1e-5);
    prev = p.z;
  }
  EXPECT_NEAR(path.length(), 30, 1e-3);
}

TEST_F(SplinePathTest, DirectionAndTangentFollowTheCurve) {
  const SplinePath& path = MakePath(QuarterCircle(10, 8));
  // Inner points only: an open path's ends take their direction from mirrored neighbours.
  for (double p : {0.2, 0.35, 0.5, 0.65, 0.8}) {
    const Vector3 at = path.Evaluate(p);
    const Vector3 dir = path.EvaluateDirection(p);
    EXPECT_NEAR(glm::length(dir), 1, 1e-5);
    // On a circle the direction is perpendicular to the radius, and it travels from +x towards +z.
    EXPECT_NEAR(glm::dot(dir, glm::normalize(at)), 0, 0.02) << p;
    EXPECT_LT(glm::cross(at, dir).y, 0) << p;
    EXPECT_NEAR(glm::length(path.EvaluateTangent(p)), path.length(), path.length() * 0.01) << p;
  }
}

TEST_F(SplinePathTest, FollowsItsObjectsPlacement) {
  SplinePath& path = MakePath({{0, 0, 0}, {0, 0, 10}});
  EXPECT_NEAR(path.length(), 10, 1e-4);
  const Vector3 before = path.Evaluate(0.5);  // builds the table for the old placement
  path.transform().setPosition({5, 1, 0});
  path.transform().setRotation(sd::math::Euler({0, 90, 0}));  // +z turns to +x
  path.transform().setLocalScale({2, 2, 2});
  EXPECT_NEAR(glm::length(before - Vector3(0, 0, 5)), 0, 1e-4);
  EXPECT_NEAR(glm::length(path.Evaluate(0.5) - Vector3(15, 1, 0)), 0, 1e-3);
  EXPECT_NEAR(path.length(), 20, 1e-3);
  EXPECT_NEAR(glm::length(path.EvaluateDirection(0.5) - Vector3(1, 0, 0)), 0, 1e-4);
  // Points changed after the table was built.
  path.setPoints({{0, 0, 0}, {0, 0, 1}});
  EXPECT_NEAR(path.length(), 2, 1e-4);
}

TEST_F(SplinePathTest, ProjectFindsThePercentOfTheNearestPoint) {
  const SplinePath& path = MakePath(kWiggly);
  for (double p : {0.0, 0.07, 0.3, 0.55, 0.81, 1.0}) {
    // A point a little to the side of the curve projects back onto it.
    const Vector3 side = glm::normalize(glm::cross(path.EvaluateDirection(p), Vector3(0, 1, 0)));
    EXPECT_NEAR(path.Project(path.Evaluate(p) + side * 0.05f), p, 2e-4) << p;
  }
  EXPECT_NEAR(path.Project({-5, 0, -5}), 0, 1e-9);  // before the start
  EXPECT_NEAR(path.Project({0, 0, 20}), 1, 1e-9);   // past the end
}

TEST_F(SplinePathTest, ClosedPathReturnsToItsStart) {
  const std::vector<Vector3> square = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  const double open = MakePath(square).length();
  const SplinePath& loop = MakePath(square, true);
  EXPECT_NEAR(glm::length(loop.Evaluate(1) - loop.Evaluate(0)), 0, 1e-4);
  EXPECT_NEAR(glm::length(loop.Evaluate(0.75) - square[3]), 0, 0.05);  // four equal sides
  EXPECT_GT(loop.length(), open + 9);
  EXPECT_NEAR(glm::dot(loop.EvaluateDirection(0), loop.EvaluateDirection(1)), 1,
              1e-4);  // no kink at the seam
}

TEST_F(SplinePathTest, DegeneratePointListsGiveFiniteAnswers) {
  SplinePath& empty = MakePath({});
  empty.transform().setPosition({1, 2, 3});
  EXPECT_EQ(empty.length(), 0);
  EXPECT_EQ(empty.Evaluate(0.5), Vector3(1, 2, 3));
  EXPECT_EQ(empty.Project({9, 9, 9}), 0);

  const SplinePath& single = MakePath({{4, 0, 4}});
  EXPECT_EQ(single.length(), 0);
  EXPECT_EQ(single.Evaluate(0.7), Vector3(4, 0, 4));

  const SplinePath& repeated = MakePath({{0, 0, 0}, {0, 0, 0}, {0, 0, 5}, {0, 0, 5}, {5, 0, 5}});
  EXPECT_NEAR(repeated.length(), 10, 1);
  for (double p = 0; p <= 1.0; p += 0.05) {
    const Vector3 v = repeated.Evaluate(p), d = repeated.EvaluateDirection(p);
    ASSERT_TRUE(std::isfinite(v.x + v.y + v.z + d.x + d.y + d.z)) << p;
  }
}

TEST_F(SplinePathTest, TriggersCrossedAreThoseAfterFromUpToToInPercentOrder) {
  SplinePath& path = MakePath({{0, 0, 0}, {0, 0, 10}});
  path.triggers = {{0.5, {}, "c"}, {0.2, {}, "a"}, {0.5, {}, "d"}, {0.3, {}, "b"}, {0.0, {}, "start"}};
  struct Case {
    double from, to;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {0.0, 1.0, {"a", "b", "c", "d"}},  // a trigger at the very start is never crossed
      {0.2, 0.5, {"b", "c", "d"}},       // from is exclusive, to inclusive
      {0.21, 0.29, {}},
      {0.5, 0.2, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (size_t i : path.TriggersCrossed(c.from, c.to)) got.push_back(path.triggers[i].name);
    EXPECT_EQ(got, c.names) << c.from << ".." << c.to;
  }
}

}  // namespace

// Points looked up from a kept hint are the points Evaluate gives, bit for bit, whichever way the
// percents go from one to the next: small steps on, a long jump, back, out of range, a hint from
// another path.
TEST_F(SplinePathTest, EvaluateNearFindsWhatEvaluateFinds) {
  const SplinePath& path = MakePath({{0, 0, 0}, {10, 0, 5}, {20, 3, 0}, {25, 0, -10}, {40, 0, -12}});
  // Jumps forward and back, out of range, standing still, and a follower's small steps (a few
  // table rows, then less than one, then exactly onto the path's end).
  std::vector<double> percents = {0,    0.001, 0.002, 0.01, 0.0101, 0.3, 0.31,  0.9, 0.2,
                                  0.25, 1,     1.5,   -0.5, 0.5,    0.5, 0.999, 0,   0.75};
  for (int k = 0; k < 40; ++k) percents.push_back(0.6 + 0.0021 * k);
  for (int k = 0; k < 40; ++k) percents.push_back(0.99 + 0.0003 * k);
  size_t hint = 0, hintWithDirection = 0;
  for (double p : percents) {
    const Vector3 near = path.EvaluateNear(p, hint);
    const Vector3 full = path.Evaluate(p);
    EXPECT_EQ(near.x, full.x) << "at " << p;
    EXPECT_EQ(near.y, full.y) << "at " << p;
    EXPECT_EQ(near.z, full.z) << "at " << p;
    Vector3 point, direction, fullPoint, fullDirection;
    path.EvaluatePointAndDirection(p, point, direction, hintWithDirection);
    path.EvaluatePointAndDirection(p, fullPoint, fullDirection);
    EXPECT_TRUE(point == fullPoint && direction == fullDirection) << "at " << p;
  }
  size_t foreign = 1'000'000;  // from a much longer path
  EXPECT_EQ(path.EvaluateNear(0.4, foreign), path.Evaluate(0.4));
}
