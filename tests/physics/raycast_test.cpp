// Ray casts: first accepted hit, length, layer mask, triggers, and colliders around the origin.
#include <cmath>
#include <functional>
#include <vector>

#include "engine/runtime/GameSettings.h"
#include "engine/runtime/GroundProbe.h"
#include "engine/runtime/StandardSystems.h"
#include "physics_fixture.h"

namespace sd::testing {
namespace {

using QTI = QueryTriggerInteraction;

class RaycastTest : public PhysicsTest {
 protected:
  // Unit boxes along +z: one on the Ignore Raycast layer, a solid one, a trigger, a far wall.
  void BuildLane() {
    // Unit boxes reach half a unit either side of their centre, so the near faces lie at z = 1.5,
    // 4.5, 7.5, 19.5 and 29.5. An expected distance is the near face minus the ray's origin: the
    // trigger seen from 6 is 7.5 - 6 = 1.5 away.
    Box("ignored", {0, 0, 2})->gameObject().layer = Physics::IgnoreRaycastLayer;
    Box("solid", {0, 0, 5});
    Box("trigger", {0, 0, 8}, Vector3(1), true);
    Box("far", {0, 0, 20});
    Box("water", {0, 0, 30})->gameObject().layer = Physics::NameToLayer("Water");
  }
};

struct RayCase {
  const char* what;
  float originZ;
  float maxDistance;
  int mask;
  QTI triggers;
  // Written to Physics::queriesHitTriggers before the cast; it matters only where triggers is
  // UseGlobal.
  bool globalHitsTriggers;
  const char* expected;  // nullptr: no hit
  float distance;
};

TEST_F(RaycastTest, FirstAcceptedColliderAlongTheRay) {
  const float inf = Physics::Infinity;
  const int all = Physics::AllLayers, def = Physics::DefaultRaycastLayers;
  const RayCase cases[] = {
      {"default mask skips Ignore Raycast", 0, inf, def, QTI::UseGlobal, true, "solid", 4.5f},
      {"all layers", 0, inf, all, QTI::UseGlobal, true, "ignored", 1.5f},
      {"too short", 0, 4.4f, def, QTI::UseGlobal, true, nullptr, 0},
      {"just long enough", 0, 4.6f, def, QTI::UseGlobal, true, "solid", 4.5f},
      {"mask of an empty layer", 0, inf, 1 << 9, QTI::UseGlobal, true, nullptr, 0},
      {"mask of one layer", 0, inf, 1 << 4, QTI::UseGlobal, true, "water", 29.5f},
      {"global setting hits triggers", 6, inf, def, QTI::UseGlobal, true, "trigger", 1.5f},
      {"global setting misses triggers", 6, inf, def, QTI::UseGlobal, false, "far", 13.5f},
      {"ignore overrides global", 6, inf, def, QTI::Ignore, true, "far", 13.5f},
      {"collide overrides global", 6, inf, def, QTI::Collide, false, "trigger", 1.5f},
      {"origin inside a box", 5, inf, def, QTI::UseGlobal, true, "trigger", 2.5f},
      {"origin inside a trigger", 8, inf, def, QTI::UseGlobal, true, "far", 11.5f},
      {"origin on the far face", 5.5f, inf, def, QTI::UseGlobal, true, "trigger", 2.0f},
  };
  BuildLane();
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.what);
    Physics::setQueriesHitTriggers(c.globalHitsTriggers);
    RaycastHit hit;
    const bool got = Physics::Raycast({0, 0, c.originZ}, {0, 0, 1}, hit, c.maxDistance, c.mask, c.triggers);
    EXPECT_EQ(got, Physics::Raycast({0, 0, c.originZ}, {0, 0, 1}, c.maxDistance, c.mask, c.triggers));
    if (!c.expected) {
      EXPECT_FALSE(got);
      continue;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(hit.gameObject->name, c.expected);
    EXPECT_EQ(hit.collider, hit.gameObject->GetComponent<Collider>());
    EXPECT_EQ(hit.transform, &hit.gameObject->transform());
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    EXPECT_NEAR(hit.point.z, c.originZ + c.distance, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
  }
}

// One of each shape at the origin, and how far it reaches along +x.
struct ShapeCase {
  const char* what;
  std::function<void(GameObject*)> add;
  float surface;  // distance from the centre to the surface along +x
};
const std::vector<ShapeCase>& Shapes() {
  static const std::vector<ShapeCase> shapes = {
      {"box",
       [](GameObject* g) {
         g->AddComponent<BoxCollider>()->setSize({2, 1, 1});
       },
       1.0f},
      {"sphere", [](GameObject* g) { g->AddComponent<SphereCollider>()->setRadius(0.75f); }, 0.75f},
      {"capsule along x",
       [](GameObject* g) {
         auto* c = g->AddComponent<CapsuleCollider>();
         c->setDirection(0);
         c->setRadius(0.25f);
         c->setHeight(3);
       },
       1.5f},
      {"capsule along y", [](GameObject* g) { g->AddComponent<CapsuleCollider>()->setRadius(0.4f); }, 0.4f},
  };
  return shapes;
}

TEST_F(RaycastTest, EveryShapeIsHitFromOutsideAndNotFromInside) {
  for (const ShapeCase& s : Shapes()) {
    SCOPED_TRACE(s.what);
    sd::FreshStart();
    s.add(Object("shape", {0, 0, 0}));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-10, 0, 0}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 10 - s.surface, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {-1, 0, 0}, hit));
  }
}

// A ray that starts just clear of a shape (as a runner's look ahead starts just in front of its
// own body, which the physics places a step behind): heading away it passes the shape over and
// finds what lies beyond; heading back it hits the shape at once.
TEST_F(RaycastTest, AShapeJustBehindTheStartIsPassedOver) {
  std::vector<ShapeCase> shapes = Shapes();
  shapes.push_back({"box turned 45 degrees, an edge foremost",
                    [](GameObject* g) {
                      g->AddComponent<BoxCollider>();
                      g->transform().setRotation(glm::angleAxis(glm::radians(45.0f), Vector3(0, 1, 0)));
                    },
                    std::sqrt(0.5f)});
  for (const ShapeCase& s : shapes) {
    SCOPED_TRACE(s.what);
    sd::FreshStart();
    s.add(Object("shape", {0, 0, 0}));
    Box("beyond", {6, 0, 0});
    const Vector3 start(s.surface + 0.015f, 0, 0);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(start, {1, 0, 0}, hit));
    EXPECT_EQ(hit.gameObject->name, "beyond");
    EXPECT_NEAR(hit.distance, 5.5f - start.x, 1e-3f);
    EXPECT_FALSE(Physics::Raycast(start, {1, 0, 0}, 3.0f)) << "nothing within the look ahead";
    EXPECT_FALSE(Physics::Raycast(start, {1, 1, 0}, 3.0f)) << "away and up";
    ASSERT_TRUE(Physics::Raycast(start, {-1, 0, 0}, hit, 3.0f));
    EXPECT_EQ(hit.gameObject->name, "shape");
    EXPECT_NEAR(hit.distance, 0.015f, 2e-3f);
  }
}

TEST_F(RaycastTest, ScaleCentreAndMovesAreSeen) {
  GameObject* parent = Object("parent", {0, 0, 10});
  parent->transform().setLocalScale({1, 1, 2});
  GameObject* child = Object("child", {0, 0, 10}, &parent->transform());
  auto* box = child->AddComponent<BoxCollider>();  // 1 deep, 2 after the parent's scale
  // In world space the centre goes from 10 to 10 - 1 * 2 = 8 and the box spans 7 to 9, so the near
  // face is 7 away.
  box->setCenter({0, 0, -1});                      // 2 nearer after the scale
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));  // before any step
  EXPECT_NEAR(hit.distance, 7.0f, 1e-4f);

  // The child moves with its parent by 10, taking the near face from 7 to 17.
  parent->transform().setPosition({0, 0, 20});  // a behaviour moves a static collider
  Steps(1);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 17.0f, 1e-4f);

  box->setEnabled(false);
  Steps(1);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit));  // no direction
}

// A static collider moved far from every body is found where it is, not where the broad phase
// last had it.
TEST_F(RaycastTest, AColliderMovedFarFromEveryBodyIsHitWhereItIs) {
  BoxCollider* box = Box("moving", {0, 0, 10});
  Steps(1);
  for (int i = 1; i <= 5; ++i) {
    box->transform().setPosition({3.0f * static_cast<float>(i), 0, 10});
    Steps(1);
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({3.0f * static_cast<float>(i - 1), 0, 0}, {0, 0, 1}, hit)) << i;
    ASSERT_TRUE(Physics::Raycast({3.0f * static_cast<float>(i), 0, 0}, {0, 0, 1}, hit)) << i;
    EXPECT_EQ(hit.collider, box);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
  }
}

// Between steps a ray sees colliders where the last step had them, also a collider far from
// every body whose parent has moved on since; one that is switched off is not seen at all.
TEST_F(RaycastTest, AColliderCarriedByItsParentIsHitWhereTheLastStepHadIt) {
  GameObject* root = Object("root", {0, 0, 0});
  GameObject* arm = Object("arm", {0, 0, 10}, &root->transform());
  BoxCollider* box = arm->AddComponent<BoxCollider>();
  Steps(1);
  RaycastHit hit;
  for (int i = 1; i <= 6; ++i) {
    const float x = 3.0f * static_cast<float>(i);
    root->transform().setPosition({x, 0, 0});
    root->transform().setRotation(math::Euler({0, 0, 10.0f * static_cast<float>(i)}));
    Steps(1);
    root->transform().setPosition({x + 1.5f, 0, 0});  // after the step: not seen until the next
    EXPECT_FALSE(Physics::Raycast({x + 1.5f, 0, 0}, {0, 0, 1}, hit)) << i;
    ASSERT_TRUE(Physics::Raycast({x, 0, 0}, {0, 0, 1}, hit)) << i;
    EXPECT_EQ(hit.collider, box);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
  }
  Steps(1);
  EXPECT_TRUE(Physics::Raycast({19.5f, 0, 0}, {0, 0, 1}, hit));
  box->setEnabled(false);
  EXPECT_FALSE(Physics::Raycast({19.5f, 0, 0}, {0, 0, 1}, hit));
  Steps(1);
  EXPECT_FALSE(Physics::Raycast({19.5f, 0, 0}, {0, 0, 1}, hit));
}

TEST_F(RaycastTest, PartsOfABodyAreMaskedOneByOne) {
  // Two child colliders share one kinematic body, with near faces at 8.5 and 10.5. The default
  // mask must drop only the front one, so the layer counts per collider object and not for the
  // whole body.
  GameObject* body = Object("body", {0, 0, 10});
  Body(body, true);
  GameObject* front = Object("front", {0, 0, 9}, &body->transform());
  front->AddComponent<BoxCollider>();
  front->layer = Physics::IgnoreRaycastLayer;
  Object("back", {0, 0, 11}, &body->transform())->AddComponent<BoxCollider>();
  Steps(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject->name, "back");
  // The hit names the child that owns the collider, while rigidbody is the parent's.
  EXPECT_EQ(hit.rigidbody, body->GetComponent<Rigidbody>());
  EXPECT_NEAR(hit.distance, 10.5f, 1e-4f);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::Infinity, Physics::AllLayers));
  EXPECT_EQ(hit.gameObject->name, "front");
}

TEST(PhysicsLayers, BuiltInNamesAndRenaming) {
  sd::ResetAll();
  EXPECT_EQ(Physics::LayerToName(0), "Default");
  EXPECT_EQ(Physics::LayerToName(2), "Ignore Raycast");
  EXPECT_EQ(Physics::NameToLayer("Water"), 4);
  EXPECT_EQ(Physics::NameToLayer("UI"), 5);
  EXPECT_EQ(Physics::NameToLayer("Nope"), -1);
  EXPECT_EQ(Physics::NameToLayer(""), -1);  // unnamed layers are not found by an empty name
  EXPECT_EQ(Physics::LayerToName(40), "");
  Physics::SetLayerName(9, "Hazard");
  EXPECT_EQ(Physics::NameToLayer("Hazard"), 9);
  EXPECT_EQ(Physics::GetMask({"Hazard", "Water", "Nope"}), (1 << 9) | (1 << 4));
  sd::World::Renew();  // names belong to the world
  EXPECT_EQ(Physics::NameToLayer("Hazard"), -1);
}

// The shadows' ground: solid colliders below, on the layers the game's settings let shadows fall on
// (not the runners' bodies, not a trigger).
TEST_F(RaycastTest, TheShadowsGroundSkipsWhatTheSettingsLeaveOut) {
  Box("ground", {0, -0.5f, 0});
  Box("zone", {0, 2, 0}, Vector3(1), true);
  Box("runner", {0, 1, 0})->gameObject().layer = 8;
  const GroundProbe probe = PhysicsGroundProbe();
  auto groundY = [&] {
    auto hit = probe({0, 5, 0}, 10);
    return hit ? hit->point.y : -99.0f;
  };
  EXPECT_NEAR(groundY(), 1.5f, 1e-4) << "without settings only Ignore Raycast is left out";
  std::string error;
  ASSERT_TRUE(LoadGameSettings("settings.json", error)) << error;
  EXPECT_NEAR(groundY(), 0, 1e-4) << "the game's settings leave the runners out";
}

}  // namespace
}  // namespace sd::testing
