/*
 * Builds a straight course of static boxes in a Bullet world and moves six kinematic capsules
 * along it by setting their transforms. The constructor fills the world and takes five steps. Each
 * Step places the capsules before Bullet looks for contacts, and touching then reads the
 * dispatcher's manifolds.
 */
#include "engine/physics/Yardstick.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <vector>

namespace sd::physics {

namespace {
constexpr int kStatic = 1 << 6, kMoving = 1 << 7;
constexpr float kStep = 0.02f, kSpeed = 10, kCourse = 290;
}  // namespace

// Members are destroyed last to first, so the world must stay below the solver, broad phase,
// dispatcher and configuration it points to.
struct BulletYardstick::Parts {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape floor{btVector3(3, 0.5f, 1.875f)}, wall{btVector3(0.25f, 1, 1.875f)},
      volume{btVector3(1, 1, 0.25f)};
  btCapsuleShape capsule{0.3f, 1.2f};
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> runners;
  std::vector<float> distance;
  float time = 0;
};

BulletYardstick::BulletYardstick() : parts_(std::make_unique<Parts>()) {
  Parts& p = *parts_;
  auto place = [&](btCollisionShape* shape, const btVector3& at, int flags) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | flags);
    // Static objects accept only the moving group, so no pairs form among the 300 of them.
    p.world.addCollisionObject(o.get(), kStatic, kMoving);
    p.statics.push_back(std::move(o));
  };
  for (int i = 0; i < 240; ++i) {  // track segments and side walls
    // Three pieces a row: i = 4 gives row 1, col 1, a floor at z 3.75. Rows meet without a gap,
    // each box being 2 × 1.875 deep.
    const int row = i / 3, col = i % 3;
    place(col == 1 ? &p.floor : &p.wall, btVector3((col - 1) * 6.0f, col == 1 ? -0.5f : 1.0f, row * 3.75f),
          0);
  }
  for (int i = 0; i < 60; ++i)  // hazard and respawn volumes
    place(&p.volume, btVector3(0, 1, 5.0f + i * 4.8f), btCollisionObject::CF_NO_CONTACT_RESPONSE);
  for (int i = 0; i < 6; ++i) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &p.capsule);
    auto body = std::make_unique<btRigidBody>(info);
    body->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    body->forceActivationState(DISABLE_DEACTIVATION);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(-2.5f + i, 1, 8.0f * i)));
    // Their own group, so that Bullet pairs them with the static objects.
    p.world.addRigidBody(body.get(), kMoving, kMoving | kStatic);
    p.runners.push_back(std::move(body));
    p.distance.push_back(8.0f * static_cast<float>(i));
  }
  for (int i = 0; i < 5; ++i) Step();
}

BulletYardstick::~BulletYardstick() {
  Parts& p = *parts_;
  // The world holds raw pointers, and Parts destroys the runners and statics before the world, so
  // they must leave it first.
  for (auto& r : p.runners) p.world.removeRigidBody(r.get());
  for (auto& s : p.statics) p.world.removeCollisionObject(s.get());
}

void BulletYardstick::Step() {
  Parts& p = *parts_;
  for (size_t i = 0; i < p.runners.size(); ++i) {
    float& d = p.distance[i];
    d += kSpeed * kStep;
    if (d > kCourse) d = 0;
    const btVector3 at(-2.5f + static_cast<float>(i) + 0.3f * std::sin(d), 1, d);
    p.runners[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
  }
  // With 0 substeps Bullet takes one step of exactly kStep instead of saving up time for
  // fixed-length ones.
  p.world.stepSimulation(kStep, 0);
  p.time += kStep;
}

int BulletYardstick::touching() const {
  int n = 0;
  // A manifold can be empty while only the boxes of its pair overlap; such a one adds 0.
  for (int i = 0; i < parts_->dispatcher.getNumManifolds(); ++i)
    n += parts_->dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0;
  return n;
}

}  // namespace sd::physics
