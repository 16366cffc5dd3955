// Trigger pairs are measured directly and rays skip most exact tests: both must agree with what
// Bullet's own tests say about the same shapes.
#include "engine/physics/Overlap.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "physics_fixture.h"

namespace sd::testing {
namespace {

using physics_detail::Core;

btVector3 Bt(const Vector3& v) { return {v.x, v.y, v.z}; }
btQuaternion Bt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }

// The shapes the physics module makes, with its margins.
std::unique_ptr<btConvexShape> MakeShape(int kind, std::mt19937& rng) {
  std::uniform_real_distribution<float> size(0.05f, 1.5f);
  switch (kind) {
    case 0: return std::make_unique<btSphereShape>(size(rng));
    case 1: return std::make_unique<btCapsuleShape>(size(rng) * 0.5f, size(rng));
    case 2: return std::make_unique<btCapsuleShapeZ>(size(rng) * 0.5f, size(rng));
    default: {
      const btVector3 half(size(rng), size(rng), size(rng));
      auto box = std::make_unique<btBoxShape>(half);
      box->setMargin(std::min(0.04f, 0.5f * std::min({half.x(), half.y(), half.z()})));
      return box;
    }
  }
}

btTransform RandomPose(std::mt19937& rng, float spread) {
  std::uniform_real_distribution<float> u(-1, 1);
  btQuaternion q(u(rng), u(rng), u(rng), u(rng) + 1.5f);
  q.normalize();
  return btTransform(q, btVector3(u(rng), u(rng), u(rng)) * spread);
}

// Bullet's exact test: GJK for the distance, EPA for the depth of an overlap.
double BulletDistance(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                      const btTransform& tb) {
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver epa;
  btGjkPairDetector gjk(&a, &b, &simplex, &epa);
  btDiscreteCollisionDetectorInterface::ClosestPointInput in;
  in.m_transformA = ta;
  in.m_transformB = tb;
  btPointCollector out;
  gjk.getClosestPoints(in, out, nullptr);
  return out.m_hasResult ? out.m_distance : 1e9;
}

TEST(TriggerMeasure, AgreesWithBulletsExactTestOnEveryPairItTakes) {
  std::mt19937 rng(7);
  int compared = 0, overlapping = 0;
  for (int i = 0; i < 4000; ++i) {
    const int ka = static_cast<int>(rng() % 4), kb = static_cast<int>(rng() % 3);  // never two boxes
    auto a = MakeShape(ka, rng), b = MakeShape(kb, rng);
    const btTransform ta = RandomPose(rng, 1.5f), tb = RandomPose(rng, 1.5f);
    Core ca, cb;
    ASSERT_TRUE(physics_detail::CoreOf(*a, ta, ca) && physics_detail::CoreOf(*b, tb, cb));
    double ours = 0;
    ASSERT_TRUE(physics_detail::SignedDistance(ca, cb, ours));
    const double theirs = BulletDistance(*a, ta, *b, tb);
    if (theirs > 1e8) continue;
    ++compared;
    overlapping += theirs < 0;
    // GJK and EPA stop within about a millimetre; outside that band the verdicts must agree.
    if (std::abs(theirs) > 2e-3) {
      EXPECT_EQ(ours < 0, theirs < 0) << "pair " << i << ": " << ours << " vs " << theirs;
    }
    if (theirs > 0) {
      EXPECT_NEAR(ours, theirs, 2e-3) << "pair " << i;
    }
  }
  EXPECT_GT(compared, 3500);
  EXPECT_GT(overlapping, 500);
  EXPECT_LT(overlapping, compared - 500);
  Core box, other;
  btBoxShape b1(btVector3(1, 1, 1)), b2(btVector3(1, 1, 1));
  physics_detail::CoreOf(b1, btTransform::getIdentity(), box);
  physics_detail::CoreOf(b2, btTransform::getIdentity(), other);
  double d = 0;
  EXPECT_FALSE(physics_detail::SignedDistance(box, other, d)) << "two boxes are Bullet's";
}

// A segment along one of a box's axes: measured from whichever point is nearest, whether the
// segment heads away from the box, towards it or through its slab.
TEST(TriggerMeasure, SegmentAlongABoxAxis) {
  struct Case {
    const char* what;
    btVector3 a, b;
    double expected;
  } cases[] = {
      {"upright over the top, from its foot", {0, 1, 0}, {0, 2, 0}, 0.16},
      {"upright over the top, from its head", {0, 2, 0}, {0, 1, 0}, 0.16},
      {"over the top and past a side", {1.3f, 1, 0}, {1.3f, 2, 0}, std::sqrt(0.09 + 0.25) - 0.34},
      {"under the bottom, heading down", {0, -1, 0}, {0, -2, 0}, 0.16},
      {"beside, across the slab", {1.5f, -1, 0}, {1.5f, 2, 0}, 0.16},
      {"along x past a face, heading away", {1.5f, 0, 0}, {3, 0, 0}, 0.16},
      {"along x past a face, heading in", {3, 0, 0}, {1.5f, 0, 0}, 0.16},
      {"along x through the box", {3, 0, 0}, {-3, 0, 0}, -0.34},
  };
  for (const bool turned : {false, true}) {
    Core box;
    box.kind = Core::Kind::Box;
    box.frame = btTransform(btQuaternion(btVector3(0, 1, 0), turned ? SIMD_PI : 0), btVector3(0, 0, 0));
    box.half = btVector3(1, 0.5f, 2);
    box.radius = 0.04f;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (turned ? ", box turned" : ""));
      Core seg;
      seg.kind = Core::Kind::Segment;
      seg.a = c.a;
      seg.b = c.b;
      seg.radius = 0.3f;
      double d = 0;
      ASSERT_TRUE(physics_detail::SignedDistance(seg, box, d));
      EXPECT_NEAR(d, c.expected, 1e-6);
    }
  }
}

class TriggerEntry : public PhysicsTest {};

// A trigger moving towards a solid box in steps of a millimetre enters the step its shape first
// overlaps the box's, and a small step back out and in again (within Bullet's breaking
// threshold) is not a second entry.
TEST_F(TriggerEntry, StartsTheStepTheShapesOverlapAndLastsWithinTheBreakingThreshold) {
  struct Case {
    const char* what;
    bool sphere;
    float boxTurn;  // degrees about y
  } cases[] = {{"capsule against a face", false, 0},
               {"sphere against a face", true, 0},
               {"capsule against an edge", false, 45},
               {"sphere against an edge", true, 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sd::FreshStart();
    BoxCollider* box = Box("box", {0, 0, 0}, Vector3(2));
    box->transform().setRotation(math::Euler({0, c.boxTurn, 0}));
    GameObject* mover = Object("mover", {3, 0, 0});
    Body(mover, true, false);
    GameObject* shapeHolder = Object("shape", {3, 0, 0}, &mover->transform());
    Collider* shape = nullptr;
    if (c.sphere) {
      auto* s = shapeHolder->AddComponent<SphereCollider>();
      s->setRadius(0.5f);
      shape = s;
    } else {
      auto* cap = shapeHolder->AddComponent<CapsuleCollider>();
      cap->setRadius(0.5f);
      cap->setHeight(1.6f);
      shape = cap;
    }
    shape->setIsTrigger(true);
    EntryProbe* probe = Probe(mover);
    // Where the trigger's surface meets the box along x: 1 for a face, the corner's reach for an edge.
    const float surface = c.boxTurn == 0 ? 1.0f : std::sqrt(2.0f) - 0.04f * (std::sqrt(2.0f) - 1);
    float x = surface + 0.5f + 0.01f;
    mover->transform().setPosition({x, 0, 0});
    Steps(1);
    ASSERT_TRUE(probe->log.empty());
    int steps = 0;
    while (probe->log.empty() && steps < 100) {
      x -= 0.001f;
      mover->transform().setPosition({x, 0, 0});
      Steps(1);
      ++steps;
    }
    ASSERT_EQ(probe->log, std::vector<std::string>{"trigger:box"});
    EXPECT_NEAR(x, surface + 0.5f, 0.0025f) << "entered at the surface";
    mover->transform().setPosition({x + 0.005f, 0, 0});  // out, but within the threshold
    Steps(1);
    mover->transform().setPosition({x - 0.005f, 0, 0});
    Steps(1);
    EXPECT_EQ(probe->log.size(), 1u) << "still the same touch";
    mover->transform().setPosition({x + 0.3f, 0, 0});  // well clear
    Steps(1);
    mover->transform().setPosition({x - 0.005f, 0, 0});
    Steps(1);
    EXPECT_EQ(probe->log.size(), 2u) << "a new entry after leaving";
  }
}

// The same scene in a plain Bullet world, searched the exhaustive way: every object whose box the
// ray crosses gets the exact test, the nearest hit wins.
class PlainWorld {
 public:
  PlainWorld() : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &config_) {}
  ~PlainWorld() {
    for (auto& o : objects_) world_.removeCollisionObject(o.get());
  }
  void Add(std::unique_ptr<btCollisionShape> shape, const btTransform& at, const std::string& name) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape.get());
    o->setWorldTransform(at);
    world_.addCollisionObject(o.get());
    names_[o.get()] = name;
    shapes_.push_back(std::move(shape));
    objects_.push_back(std::move(o));
  }
  struct Hit {
    std::string name;  // empty: none
    float distance = 0;
    const btCollisionShape* shape = nullptr;
    btTransform at;
  };
  Hit Cast(const btVector3& from, const btVector3& to) {
    world_.updateAabbs();
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    world_.rayTest(from, to, cb);
    if (!cb.hasHit()) return {};
    return {names_[cb.m_collisionObject], cb.m_closestHitFraction * (to - from).length(),
            cb.m_collisionObject->getCollisionShape(), cb.m_collisionObject->getWorldTransform()};
  }

 private:
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btCollisionWorld world_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> objects_;
  std::map<const btCollisionObject*, std::string> names_;
};

class RayAgreement : public PhysicsTest {};

// How far the ray passes from a shape of the plain world, measured exactly.
double Clearance(const btCollisionShape& shape, const btTransform& at, const btVector3& from,
                 const btVector3& to) {
  Core core, ray;
  physics_detail::CoreOf(shape, at, core);
  ray.kind = Core::Kind::Segment;
  ray.a = from;
  ray.b = to;
  double d = 0;
  physics_detail::SignedDistance(ray, core, d);
  return d;
}

// Bullet's ray test answers to about a centimetre, and now and then reports a hit on a shape the
// ray passes well clear of. Ray casts rule such shapes out first, so the hit is the exhaustive
// search's, but for those.
TEST_F(RayAgreement, TheHitIsTheOneTestingEveryObjectWouldGiveButForBulletsFalseHits) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-1, 1), size(0.2f, 1.2f);
  PlainWorld plain;
  for (int i = 0; i < 60; ++i) {  // a crowd of static boxes, spheres and capsules
    const std::string name = "c" + std::to_string(i);
    const Vector3 p(u(rng) * 6, u(rng) * 2, u(rng) * 6);
    const Quaternion q = glm::normalize(Quaternion(u(rng) + 1.5f, u(rng), u(rng), u(rng)));
    GameObject* go = Object(name, p);
    go->transform().setRotation(q);
    const btTransform at(Bt(go->transform().rotation()), Bt(go->transform().position()));
    switch (i % 3) {
      case 0: {
        const Vector3 s(size(rng), size(rng), size(rng));
        go->AddComponent<BoxCollider>()->setSize(s);
        const btVector3 half = Bt(0.5f * s);
        auto box = std::make_unique<btBoxShape>(half);
        box->setMargin(std::min(0.04f, 0.5f * std::min({half.x(), half.y(), half.z()})));
        plain.Add(std::move(box), at, name);
        break;
      }
      case 1: {
        const float r = size(rng) * 0.5f;
        go->AddComponent<SphereCollider>()->setRadius(r);
        plain.Add(std::make_unique<btSphereShape>(r), at, name);
        break;
      }
      default: {
        const float r = size(rng) * 0.4f, h = 2 * r + size(rng);
        auto* cap = go->AddComponent<CapsuleCollider>();
        cap->setRadius(r);
        cap->setHeight(h);
        plain.Add(std::make_unique<btCapsuleShape>(r, h - 2 * r), at, name);
        break;
      }
    }
  }
  Steps(1);
  int hits = 0, falseHits = 0;
  for (int i = 0; i < 3000; ++i) {
    const Vector3 from(u(rng) * 7, u(rng) * 2.5f, u(rng) * 7);
    const Vector3 dir = glm::normalize(Vector3(u(rng), u(rng) * 0.3f, u(rng)));
    const float reach = 1 + (u(rng) + 1) * 4;
    // The ray's end exactly as Physics::Raycast works it out (a different last bit may move
    // Bullet's answer within its centimetre).
    const btVector3 a = Bt(from), b = Bt(from + dir / glm::length(dir) * reach);
    const auto [name, distance, shape, at] = plain.Cast(a, b);
    RaycastHit hit;
    const bool got =
        Physics::Raycast(from, dir, hit, reach, Physics::AllLayers, QueryTriggerInteraction::Collide);
    if (!name.empty() && (!got || hit.gameObject->name != name)) {
      // Allowed only where Bullet's hit is false, and ours is then the nearest true one.
      EXPECT_GT(Clearance(*shape, at, a, b), 0.05) << "ray " << i << ": " << name;
      ++falseHits;
      continue;
    }
    ASSERT_EQ(got, !name.empty()) << "ray " << i;
    if (!got) continue;
    ++hits;
    EXPECT_NEAR(hit.distance, distance, 1e-5f * reach) << "ray " << i;
  }
  EXPECT_GT(hits, 300);
  EXPECT_LT(falseHits, 5);
}

}  // namespace
}  // namespace sd::testing
