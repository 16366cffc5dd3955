// The smart bot's watch on hazard volumes: every volume within its radius is seen, however deep it
// sits under turned and scaled parents, and none beyond.
#include <gtest/gtest.h>

#include <vector>

#include "apps/common/play/HazardWatch.h"
#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/physics/Collider.h"

namespace sd::sim {
namespace {

struct Level {
  Vector3 position, eulerDegrees, scale;
};

struct ChainCase {
  const char* what;
  std::vector<Level> parents;  // outermost first
  Vector3 local;               // the volume's own place under the last parent
};

// Forgetting first makes each answer depend on this look alone, not on what an earlier look left
// in the watch. The volume is matched by pointer, so another object in the result would not count.
bool Sees(HazardWatch& watch, const GameObject* volume, const Vector3& here, float radius) {
  watch.Forget();
  for (const SeenHazard& s : watch.Look(here, radius, 0))
    if (s.object == volume) return true;
  return false;
}

TEST(HazardWatch, SeesAVolumeJustWithinItsRadiusUnderTurnedAndScaledParentsAndNotJustBeyond) {
  const ChainCase cases[] = {
      {"no parent", {}, {40, 1, -7}},
      {"scaled unevenly, then turned", {{{5, 0, 30}, {0, 90, 0}, {3, 1, 0.5f}}}, {4, 2, 6}},
      {"turned on two axes under a moved and scaled parent",
       {{{100, -3, 250}, {0, 0, 0}, {2, 2, 2}}, {{-6, 1, 4}, {35, -120, 0}, {1, 4, 1}}},
       {2.5f, -1, 3}},
      {"three deep, every level turned and scaled",
       {{{-400, 10, 900}, {0, 45, 10}, {1.5f, 1, 1}},
        {{3, 0, 0}, {90, 0, 0}, {1, 1, 2}},
        {{0, 2, 1}, {0, 0, 60}, {0.5f, 3, 1}}},
       {1, 1, 1}},
  };
  constexpr float kRadius = 16;
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetAll();
    // Null puts the first object at the root. Each level then becomes the parent of the next, and
    // the volume hangs under the last.
    Transform* parent = nullptr;
    for (const Level& l : c.parents) {
      Transform& t = World::Get().CreateObject("part", parent)->transform();
      t.setLocalPosition(l.position);
      t.setLocalEulerAngles(l.eulerDegrees);
      t.setLocalScale(l.scale);
      parent = &t;
    }
    GameObject* volume = World::Get().CreateObject("volume", parent);
    volume->tag = "enemy";
    volume->AddComponent<BoxCollider>()->setSize({1, 1, 1});
    volume->transform().setLocalPosition(c.local);
    // The world position after every parent is applied. In the second case the local (4, 2, 6) is
    // first scaled to (12, 2, 3), then turned and moved.
    const Vector3 at = volume->transform().position();
    const Vector3 away = glm::normalize(Vector3(1, 0.3f, -0.6f));
    HazardWatch watch;
    // The direction has unit length, so the two looks are made from 15.99 and 16.01 away. The
    // distance counts to the volume's position, not its nearest face: the box reaches inside the
    // radius in the second look and still must not be seen.
    EXPECT_TRUE(Sees(watch, volume, at + away * (kRadius - 0.01f), kRadius));
    EXPECT_FALSE(Sees(watch, volume, at + away * (kRadius + 0.01f), kRadius));
  }
  // Leaves no objects behind for the next test in the same process.
  ResetAll();
}

}  // namespace
}  // namespace sd::sim
