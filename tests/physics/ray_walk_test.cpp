// The ray walk over the broad phase must offer exactly the proxies Bullet's own walk offers, in
// the same order: ties between equally near hits go to the one offered first.
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/RayWalk.h"

namespace sd::testing {
namespace {

using physics_detail::RayBoxTest;
using physics_detail::WalkRay;

// Records what Bullet's walk offers, with the ray set up as the ray casts set theirs up.
class Recorder final : public btBroadphaseRayCallback {
 public:
  Recorder(const btVector3& from, const btVector3& to) {
    btVector3 dir = to - from;
    dir.normalize();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    offered.push_back(proxy);
    return true;
  }
  std::vector<const btBroadphaseProxy*> offered;
};

// A broad phase with objects in both of its sets: a row along x (the kind of course that makes
// Bullet's tree deep and lopsided), a random crowd, and some that keep moving.
class Scene {
 public:
  Scene(unsigned seed, float offset) : world_(&dispatcher_, &broadphase_, &config_) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1, 1), size(0.05f, 1.5f);
    const btVector3 base(offset, 0, -offset);
    for (int i = 0; i < 60; ++i) Add(MakeShape(i % 3, size(rng)), base + btVector3(i * 1.7f, 0, 0), rng, u);
    for (int i = 0; i < 90; ++i) {
      const btVector3 p(u(rng) * 40 + 50, u(rng) * 4, u(rng) * 12);
      Add(MakeShape(static_cast<int>(rng() % 3), size(rng)), base + p, rng, u);
    }
    // The broad phase moves what has rested for a few updates into its second set; what moves
    // stays in (or goes back to) the first.
    for (int step = 0; step < 6; ++step) {
      for (size_t i = 0; i < objects_.size(); i += 7) {
        btTransform& t = objects_[i]->getWorldTransform();
        t.setOrigin(t.getOrigin() + btVector3(u(rng), u(rng), u(rng)) * 0.3f);
        world_.updateSingleAabb(objects_[i].get());
      }
      broadphase_.calculateOverlappingPairs(&dispatcher_);
    }
  }

  btDbvtBroadphase& broadphase() { return broadphase_; }

 private:
  static std::unique_ptr<btCollisionShape> MakeShape(int kind, float s) {
    switch (kind) {
      case 0: return std::make_unique<btSphereShape>(s * 0.5f);
      case 1: return std::make_unique<btCapsuleShape>(s * 0.3f, s);
      default: return std::make_unique<btBoxShape>(btVector3(s, s * 0.5f, s * 0.8f));
    }
  }

  void Add(std::unique_ptr<btCollisionShape> shape, const btVector3& at, std::mt19937& rng,
           std::uniform_real_distribution<float>& u) {
    auto o = std::make_unique<btCollisionObject>();
    btQuaternion q(u(rng), u(rng), u(rng), u(rng) + 1.5f);
    q.normalize();
    o->setWorldTransform(btTransform(q, at));
    o->setCollisionShape(shape.get());
    world_.addCollisionObject(o.get());
    shapes_.push_back(std::move(shape));
    objects_.push_back(std::move(o));
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btCollisionWorld world_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> objects_;
};

std::vector<const btBroadphaseProxy*> Walked(const btDbvtBroadphase& bp, const btVector3& from,
                                             const btVector3& to, std::vector<const btDbvtNode*>& stack) {
  const Recorder ray(from, to);
  std::vector<const btBroadphaseProxy*> offered;
  WalkRay(bp, RayBoxTest(from, to, ray.m_rayDirectionInverse, ray.m_signs, ray.m_lambda_max), stack,
          [&](const btBroadphaseProxy* p) { offered.push_back(p); });
  return offered;
}

TEST(RayWalk, OffersWhatBulletsWalkOffersInItsOrder) {
  struct Case {
    const char* rays;
    float offset;  // where the scene sits: the rounding grows with the coordinates
    float length;
    bool flat;         // along the row's axis or level, with direction components exactly zero
    bool insideBoxes;  // starting inside one of the boxes
  };
  const Case cases[] = {
      {"short look-ahead rays", 0, 3, false, false},
      {"short rays far from the origin", 3000, 3, false, false},
      {"axis-aligned rays", 0, 6, true, false},
      {"rays from inside boxes", 0, 3, false, true},
      {"long rays", 0, 400, false, false},
      {"a beam's length far out", 3000, 1e5f, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rays);
    Scene scene(5, c.offset);
    btDbvtBroadphase& bp = scene.broadphase();
    ASSERT_GT(bp.m_sets[0].m_leaves, 0);
    ASSERT_GT(bp.m_sets[1].m_leaves, 0);
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<const btDbvtNode*> stack;
    int offeredSome = 0;
    for (int i = 0; i < 400; ++i) {
      const btVector3 base(c.offset, 0, -c.offset);
      btVector3 from = base + btVector3(u(rng) * 60 + 50, u(rng) * 4, u(rng) * 12);
      if (c.insideBoxes) from = base + btVector3(static_cast<float>(rng() % 20) * 3 * 1.7f + 3.4f, 0, 0);
      btVector3 dir(u(rng), u(rng) * 0.3f, u(rng));
      if (c.flat) {
        const int axis = static_cast<int>(rng() % 3);
        dir = btVector3(0, 0, 0);
        dir[axis] = u(rng) < 0 ? -1 : 1;
        if (i % 2) from = btVector3(from.x(), base.y(), base.z());  // through the row's centres
      }
      dir.normalize();
      const btVector3 to = from + dir * c.length;
      Recorder bullet(from, to);
      bp.rayTest(from, to, bullet);
      const auto ours = Walked(bp, from, to, stack);
      ASSERT_EQ(ours, bullet.offered) << "ray " << i;
      offeredSome += !ours.empty();
    }
    EXPECT_GT(offeredSome, 40);  // the rays do meet things
  }
}

// Empty sets, and a set that is a single leaf (its root), which gets the leaves' test.
TEST(RayWalk, EmptyAndSingleLeafSets) {
  btDbvtBroadphase bp;
  std::vector<const btDbvtNode*> stack;
  EXPECT_TRUE(Walked(bp, btVector3(0, 0, 0), btVector3(3, 0, 0), stack).empty());
  btBroadphaseProxy* p =
      bp.createProxy(btVector3(1, -1, -1), btVector3(2, 1, 1), BOX_SHAPE_PROXYTYPE, nullptr, 1, 1, nullptr);
  const auto offered = Walked(bp, btVector3(0, 0, 0), btVector3(3, 0, 0), stack);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0], p);
  EXPECT_TRUE(Walked(bp, btVector3(0, 0, 0), btVector3(0.9f, 0, 0), stack).empty());
  bp.destroyProxy(p, nullptr);
}

}  // namespace
}  // namespace sd::testing
