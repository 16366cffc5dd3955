// Shortcuts through a transform's pose that must give the very bits of the long way: the box
// through a matrix, and a position kept while nothing on the way to the root changes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/CachedPosition.h"
#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/runtime/StandardSystems.h"

namespace sdtest {
namespace {

// The long way sends all eight corners through the matrix and takes the least and greatest of each
// coordinate. The comparison is by bits, with no tolerance, so a reordered sum inside BoxThrough
// that rounds differently fails here.
TEST(CachedPose, ABoxThroughAMatrixIsItsEightCornersBitForBit) {
  struct Case {
    const char* what;
    glm::mat4 m;
    sd::Vector3 lo, hi;
  };
  const glm::mat4 turned = glm::mat4_cast(sd::math::Euler({17, -123.5f, 4.25f}));
  // The negative x scale mirrors the box, so the low input corner no longer gives the low output.
  const glm::mat4 stretched =
      glm::scale(glm::translate(glm::mat4(1), {1e4f, -0.3f, 7.1f}), {-2.5f, 0.01f, 3});
  // Every result here is a zero and only its sign can differ, which == would not notice. The x
  // result is -0 at corner k = 3 alone, where all four products are -0; at the other corners it is
  // +0.
  glm::mat4 zeros(0.0f);
  zeros[0] = {-0.0f, 0.0f, -0.0f, 0};
  zeros[3] = {-0.0f, 0.0f, 0.0f, 1};
  const Case cases[] = {
      {"turned", turned, {-1, -2, -3}, {1, 2, 3}},
      {"moved far, stretched and mirrored", stretched * turned, {-0.5f, 0, -0.25f}, {0.75f, 1, 0.25f}},
      {"flat box", turned, {-1, 0, -1}, {1, 0, 1}},
      {"signed zeros", zeros, {-0.0f, 0.0f, -0.0f}, {0.0f, -0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting inside out lets the first corner replace both bounds, which holds for coordinates
    // within ±1e9.
    sd::Vector3 lo(1e9f), hi(-1e9f);
    // Each bit of k picks one axis: k = 5 takes hi.x, lo.y and hi.z.
    for (int k = 0; k < 8; ++k) {
      const sd::Vector3 corner((k & 1) ? c.hi.x : c.lo.x, (k & 2) ? c.hi.y : c.lo.y,
                               (k & 4) ? c.hi.z : c.lo.z);
      const sd::Vector3 p(c.m * glm::vec4(corner, 1));
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    sd::Vector3 gotLo, gotHi;
    sd::math::BoxThrough(c.m, c.lo, c.hi, gotLo, gotHi);
    EXPECT_TRUE(sd::math::SameBits(gotLo, lo)) << gotLo.x << " " << gotLo.y << " " << gotLo.z;
    EXPECT_TRUE(sd::math::SameBits(gotHi, hi)) << gotHi.x << " " << gotHi.y << " " << gotHi.z;
  }
}

TEST(CachedPose, AKeptPositionFollowsEveryChangeOnTheWayToTheRoot) {
  struct Case {
    const char* what;
    std::function<void(sd::Transform& grand, sd::Transform& parent, sd::Transform& self,
                       sd::Transform& other)>
        change;
  };
  // From self at world (10, 3, 1), the own move leads to (10.5, 3, 0), the stretched parent to
  // (10, 3, 2), the new parent to (-4, 0, 1) and no parent to (0, 0, 1).
  const Case cases[] = {
      {"nothing", [](sd::Transform&, sd::Transform&, sd::Transform&, sd::Transform&) {}},
      {"its own move",
       [](sd::Transform&, sd::Transform&, sd::Transform& s, sd::Transform&) {
         s.setLocalPosition({0.5f, 0, 0});
       }},
      {"the root turned",
       [](sd::Transform& g, sd::Transform&, sd::Transform&, sd::Transform&) {
         g.setLocalRotation(sd::math::Euler({0, 30, 0}));
       }},
      {"the parent stretched",
       [](sd::Transform&, sd::Transform& p, sd::Transform&, sd::Transform&) {
         p.setLocalScale({2, 2, 2});
       }},
      {"a new parent",
       [](sd::Transform&, sd::Transform&, sd::Transform& s, sd::Transform& o) { s.SetParent(&o, false); }},
      {"taken off its parent",
       [](sd::Transform&, sd::Transform&, sd::Transform& s, sd::Transform&) { s.SetParent(nullptr, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sd::FreshStart();
    sd::World& world = sd::World::Get();
    sd::Transform& grand = world.CreateObject("grand")->transform();
    sd::Transform& parent = world.CreateObject("parent")->transform();
    sd::Transform& self = world.CreateObject("self")->transform();
    sd::Transform& other = world.CreateObject("other")->transform();
    // The false keeps local values as they are instead of the world pose, so a change of parent
    // really moves self.
    parent.SetParent(&grand, false);
    self.SetParent(&parent, false);
    grand.setLocalPosition({10, 0, 0});
    parent.setLocalPosition({0, 3, 0});
    self.setLocalPosition({0, 0, 1});
    other.setLocalPosition({-4, 0, 0});
    sd::CachedPosition kept;
    // This first read fills the keeper; without it the read after the change would have no old
    // value to return by mistake.
    EXPECT_TRUE(sd::math::SameBits(kept.Of(self), self.position()));
    c.change(grand, parent, self, other);
    EXPECT_TRUE(sd::math::SameBits(kept.Of(self), self.position()));
    // Another transform read through the same keeper is its own position, not the one kept.
    EXPECT_TRUE(sd::math::SameBits(kept.Of(other), other.position()));
    sd::ResetAll();
  }
}

}  // namespace
}  // namespace sdtest
