// Ray casts for what is only drawn: each shape met exactly, the same filters as Raycast, and the
// same answers as Raycast to within its test's reach.
#include <cmath>
#include <functional>
#include <vector>

#include "physics_fixture.h"

namespace sd::testing {
namespace {

using QTI = QueryTriggerInteraction;

struct ShapeRay {
  const char* what;
  std::function<void(GameObject*)> add;  // to an object at the origin
  Vector3 origin, direction;
  float maxDistance;
  bool hits;
  float distance;
  Vector3 normal;
};

class DrawnRayTest : public PhysicsTest {};

TEST_F(DrawnRayTest, MeetsEachShapeWhereItsSurfaceIs) {
  auto box = [](Vector3 size) {
    return [size](GameObject* g) { g->AddComponent<BoxCollider>()->setSize(size); };
  };
  auto turnedBox = [](GameObject* g) {
    g->AddComponent<BoxCollider>();
    g->transform().setRotation(glm::angleAxis(glm::radians(45.0f), Vector3(0, 1, 0)));
  };
  auto ball = [](GameObject* g) { g->AddComponent<SphereCollider>()->setRadius(0.75f); };
  auto upright = [](GameObject* g) {  // radius 0.4, the end balls' centres at y = -0.6 and 0.6
    auto* c = g->AddComponent<CapsuleCollider>();
    c->setRadius(0.4f);
    c->setHeight(2);
  };
  auto lying = [](GameObject* g) {  // along x, the end balls' centres at x = -1.25 and 1.25
    auto* c = g->AddComponent<CapsuleCollider>();
    c->setDirection(0);
    c->setRadius(0.25f);
    c->setHeight(3);
  };
  const float inf = Physics::Infinity;
  const float s = std::sqrt(0.5f);
  const float ballX = std::sqrt(0.75f * 0.75f - 0.3f * 0.3f);
  const float capY = std::sqrt(0.4f * 0.4f - 0.2f * 0.2f);
  // Rays along x that pass the ball 0.005 and 0.025 off its surface, inside the box round it.
  const float graze = 0.755f * s, clear = 0.775f * s;
  const float grazeX = std::sqrt(0.76f * 0.76f - 0.755f * 0.755f);
  // A ray along the turned box's face z - x = s, 0.005 outside it: it first comes within 0.01 of the
  // box by the edge through (-s, 0, 0).
  const double rs = std::sqrt(0.5), c = rs + 0.005 * std::sqrt(2.0), along = std::sqrt(1e-4 - 0.005 * 0.005);
  const Vector3 faceFrom(-2, 0, static_cast<float>(-2 + c));
  const double faceAtD = (4 - rs - c) / std::sqrt(2.0) - along;
  const float faceAt = static_cast<float>(faceAtD);
  const double px = -2 + faceAtD / std::sqrt(2.0), pz = -2 + c + faceAtD / std::sqrt(2.0);
  const Vector3 faceNormal(static_cast<float>((px + rs) / 0.01), 0, static_cast<float>(pz / 0.01));
  const ShapeRay cases[] = {
      {"box, a face", box({2, 1, 1}), {-10, 0.2f, 0.3f}, {1, 0, 0}, inf, true, 9, {-1, 0, 0}},
      {"box, from above on a slant",
       box({2, 1, 1}),
       {-3, 5, 0},
       {0.6f, -0.8f, 0},
       inf,
       true,
       5.625f,
       {0, 1, 0}},
      {"turned box, a slanted face",
       turnedBox,
       {-10, 0, 0.2f},
       {1, 0, 0},
       inf,
       true,
       10 - (s - 0.2f),
       {-s, 0, s}},
      {"ball, off its centre",
       ball,
       {-10, 0.3f, 0},
       {1, 0, 0},
       inf,
       true,
       10 - ballX,
       {-ballX / 0.75f, 0.4f, 0}},
      {"capsule, its side", upright, {-10, 0.5f, 0}, {1, 0, 0}, inf, true, 9.6f, {-1, 0, 0}},
      {"capsule, an end ball",
       upright,
       {0, 10, 0.2f},
       {0, -1, 0},
       inf,
       true,
       10 - 0.6f - capY,
       {0, capY / 0.4f, 0.5f}},
      {"lying capsule, its far end", lying, {-10, 0, 0}, {1, 0, 0}, inf, true, 8.5f, {-1, 0, 0}},
      {"lying capsule, from above", lying, {1, 10, 0}, {0, -1, 0}, inf, true, 9.75f, {0, 1, 0}},
      // Within 0.01 of a shape counts, the reach of Raycast's test (which meets a grazed box or
      // capsule so): met where the ray first comes that close.
      {"ball, grazed",
       ball,
       {-10, graze, graze},
       {1, 0, 0},
       inf,
       true,
       10 - grazeX,
       {-grazeX / 0.76f, graze / 0.76f, graze / 0.76f}},
      {"turned box, grazing along a face", turnedBox, faceFrom, {1, 0, 1}, inf, true, faceAt, faceNormal},
      {"ball, passing clear", ball, {-10, clear, clear}, {1, 0, 0}, inf, false, 0, {}},
      {"capsule, passing clear along its side", upright, {0.3f, 10, 0.3f}, {0, -1, 0}, inf, false, 0, {}},
      {"box behind the start", box({2, 1, 1}), {5, 0, 0}, {1, 0, 0}, inf, false, 0, {}},
      {"box beyond the ray's length", box({2, 1, 1}), {-10, 0, 0}, {1, 0, 0}, 8.9f, false, 0, {}},
      {"box, starting inside", box({2, 1, 1}), {0.9f, 0, 0}, {-1, 0, 0}, inf, false, 0, {}},
      {"turned box, starting inside", turnedBox, {0, 0, 0.6f}, {0, 0, -1}, inf, false, 0, {}},
      {"ball, starting inside", ball, {0, 0.7f, 0}, {0, -1, 0}, inf, false, 0, {}},
      {"capsule, starting inside an end", upright, {0, 0.9f, 0}, {0, -1, 0}, inf, false, 0, {}},
  };
  for (const ShapeRay& c : cases) {
    SCOPED_TRACE(c.what);
    sd::FreshStart();
    GameObject* shape = Object("shape", {0, 0, 0});
    c.add(shape);
    Steps(1);
    RaycastHit hit;
    const bool got = Physics::DrawnRaycast(c.origin, c.direction, hit, c.maxDistance);
    ASSERT_EQ(got, c.hits);
    if (!got) continue;
    EXPECT_EQ(hit.gameObject, shape);
    EXPECT_EQ(hit.collider, shape->GetComponent<Collider>());
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    const Vector3 point = c.origin + glm::normalize(c.direction) * c.distance;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(hit.point[i], point[i], 1e-4f) << i;
      EXPECT_NEAR(hit.normal[i], c.normal[i], 1e-4f) << i;
    }
  }
}

// Unit boxes along +z, as Raycast's own filters are checked.
TEST_F(DrawnRayTest, LeavesOutWhatRaycastLeavesOut) {
  struct Case {
    const char* what;
    float originZ;
    int mask;
    QTI triggers;
    bool globalHitsTriggers;
    const char* expected;
  };
  const int all = Physics::AllLayers, def = Physics::DefaultRaycastLayers;
  const Case cases[] = {
      {"default mask skips Ignore Raycast", 0, def, QTI::UseGlobal, true, "solid"},
      {"all layers", 0, all, QTI::UseGlobal, true, "ignored"},
      {"mask of an empty layer", 0, 1 << 9, QTI::UseGlobal, true, nullptr},
      {"global setting hits triggers", 6, def, QTI::UseGlobal, true, "trigger"},
      {"global setting misses triggers", 6, def, QTI::UseGlobal, false, "far"},
      {"ignore overrides global", 6, def, QTI::Ignore, true, "far"},
      {"collide overrides global", 6, def, QTI::Collide, false, "trigger"},
      {"origin inside a trigger", 8, def, QTI::UseGlobal, true, "far"},
      {"a switched-off collider", 12, def, QTI::UseGlobal, true, "wall"},
      {"an inactive object", 22, def, QTI::UseGlobal, true, "wall"},
  };
  auto box = [](const char* name, float z, bool trigger = false) {
    auto* b = Object(name, {0, 0, z})->AddComponent<BoxCollider>();
    b->setIsTrigger(trigger);
    return b;
  };
  box("ignored", 2)->gameObject().layer = Physics::IgnoreRaycastLayer;
  box("solid", 5);
  box("trigger", 8, true);
  box("far", 11);
  box("off", 14)->setEnabled(false);
  box("wall", 16);
  box("asleep", 24)->gameObject().SetActive(false);
  box("wall", 26);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Physics::setQueriesHitTriggers(c.globalHitsTriggers);
    RaycastHit hit, ref;
    const bool got =
        Physics::DrawnRaycast({0, 0, c.originZ}, {0, 0, 1}, hit, Physics::Infinity, c.mask, c.triggers);
    ASSERT_EQ(got,
              Physics::Raycast({0, 0, c.originZ}, {0, 0, 1}, ref, Physics::Infinity, c.mask, c.triggers));
    ASSERT_EQ(got, c.expected != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.gameObject->name, c.expected);
    EXPECT_EQ(hit.collider, ref.collider);
    EXPECT_NEAR(hit.distance, ref.distance, 0.011f);
  }
}

// A few boxes, turned and not, a ball, a capsule and a moving body of two parts, one box moved
// away from every body (its pose waits outside the broad phase): rays through them from many
// starts give Raycast's collider, and its distance to within its test's reach.
TEST_F(DrawnRayTest, AgreesWithRaycast) {
  auto add = [](const char* name, Vector3 pos, float turn, Vector3 size) {
    GameObject* g = Object(name, pos);
    g->transform().setRotation(glm::angleAxis(glm::radians(turn), glm::normalize(Vector3(0.3f, 1, 0.2f))));
    g->AddComponent<BoxCollider>()->setSize(size);
    return g;
  };
  add("ground", {0, -0.5f, 0}, 0, {20, 1, 20});
  add("crate", {2, 0.5f, 1}, 30, {1, 1, 1});
  add("plank", {-2, 1, -1}, 70, {3, 0.2f, 0.5f});
  GameObject* slider = add("slider", {3, 0.6f, 4}, 10, {2, 1.2f, 0.4f});
  Object("ball", {-1, 1.5f, 2})->AddComponent<SphereCollider>()->setRadius(0.6f);
  auto* post = Object("post", {1, 1, -3})->AddComponent<CapsuleCollider>();
  post->setRadius(0.3f);
  post->setHeight(2);
  GameObject* body = Object("body", {-3, 1, 3});
  Body(body, true, false);
  Object("chest", {-3, 1.2f, 3}, &body->transform())
      ->AddComponent<BoxCollider>()
      ->setSize({0.6f, 0.8f, 0.4f});
  auto* legs = Object("legs", {-3, 0.5f, 3}, &body->transform())->AddComponent<CapsuleCollider>();
  legs->setRadius(0.2f);
  legs->setHeight(1);
  Steps(1);

  int hits = 0, rays = 0;
  auto compare = [&](const char* when) {
    SCOPED_TRACE(when);
    const Vector3 directions[] = {
        {0, -1, 0}, {0.3f, -1, 0.1f}, {1, -0.2f, 0.4f}, {-0.5f, -0.4f, -1}, {0.05f, 0, 1}};
    for (int x = -4; x <= 4; ++x)
      for (int z = -4; z <= 5; ++z)
        for (const Vector3& d : directions) {
          const Vector3 from(0.77f * x + 0.13f, 3.1f, 0.71f * z - 0.05f);
          RaycastHit ref, hit;
          const bool want = Physics::Raycast(from, d, ref);
          const bool got = Physics::DrawnRaycast(from, d, hit);
          ++rays;
          ASSERT_EQ(got, want) << from.x << " " << from.z << " along " << d.x << " " << d.y << " " << d.z;
          if (!got) continue;
          ++hits;
          EXPECT_EQ(hit.collider, ref.collider)
              << hit.gameObject->name << " against " << ref.gameObject->name;
          EXPECT_EQ(hit.rigidbody, ref.rigidbody);
          // Raycast's test stops within 0.01 of the surface, so further short along a slanting ray.
          const float slant = std::fabs(glm::dot(glm::normalize(d), hit.normal));
          EXPECT_LE(ref.distance, hit.distance + 1e-4f);
          EXPECT_NEAR(hit.distance * slant, ref.distance * slant, 0.011f) << hit.gameObject->name;
        }
  };
  compare("at rest");
  body->transform().setPosition({-2, 1, 2.5f});
  slider->transform().setPosition({3.5f, 0.6f, 4});  // far from the body: kept out of the broad phase
  Steps(1);
  compare("moved");
  EXPECT_GT(hits, rays / 2);
}

}  // namespace
}  // namespace sd::testing
