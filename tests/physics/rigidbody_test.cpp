// Rigid bodies: forces and impulses, drag, gravity, constraints, kinematic switching, poses and
// determinism.
#include <cstring>

#include "engine/core/Scene.h"
#include "engine/runtime/StandardSystems.h"
#include "physics_fixture.h"

namespace sd::testing {
namespace {

// The expected numbers in the tests below are worked out from this step length, so they hold only
// while one step of the fixture advances the world by the same 0.02 seconds.
constexpr float kDt = 0.02f;
constexpr float kGravityStep = 9.81f * kDt;  // speed gravity adds in one step

class RigidbodyTest : public PhysicsTest {
 protected:
  // Gives a dynamic body, alone on its object, with a sphere of radius 0.5. Tests that place
  // several bodies side by side must keep them more than 1 apart, or contacts will disturb the
  // expected speeds.
  static Rigidbody* FreeBody(const Vector3& pos, float mass = 1, bool gravity = true) {
    GameObject* go = Object("body", pos);
    Rigidbody* rb = Body(go, false, gravity);
    rb->setMass(mass);
    go->AddComponent<SphereCollider>()->setRadius(0.5f);
    return rb;
  }
};

TEST_F(RigidbodyTest, ForceModesChangeVelocityByTheirRule) {
  struct Case {
    const char* what;
    ForceMode mode;
    float mass;
    float amount;      // along +y
    float velocityUp;  // after one step, before gravity's share
  };
  // The divisions show the rule for each mode: an impulse is divided by the mass (15 / 2 = 7.5), a
  // force by the mass and spread over the step (100 / 2 * 0.02 = 1), an acceleration only spread
  // over the step (100 * 0.02 = 2), and a velocity change is taken as it is.
  const Case cases[] = {
      {"impulse of 15 on mass 1", ForceMode::Impulse, 1, 15, 15},
      {"impulse on mass 2", ForceMode::Impulse, 2, 15, 7.5f},
      {"velocity change ignores mass", ForceMode::VelocityChange, 2, 15, 15},
      {"force over one step", ForceMode::Force, 2, 100, 100 / 2.0f * kDt},
      {"acceleration over one step", ForceMode::Acceleration, 2, 100, 100 * kDt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sd::FreshStart();
    Rigidbody* rb = FreeBody({0, 10, 0}, c.mass);
    Steps(1);  // the body exists in the world from here on
    // Read after the first step, so v0 already holds one step of gravity, about -0.196. For the
    // impulse of 15 on mass 1 the new speed is -0.1962 + 15 - 0.1962 = 14.6076, and the rise in
    // that step is 14.6076 * 0.02, about 0.292.
    const float y0 = rb->transform().position().y;
    const float v0 = rb->velocity().y;
    rb->AddForce({0, c.amount, 0}, c.mode);
    Steps(1);
    // Gravity is added in the same step; the position moves by the new velocity (semi-implicit).
    const float expected = v0 + c.velocityUp - kGravityStep;
    EXPECT_NEAR(rb->velocity().y, expected, 1e-4f);
    EXPECT_NEAR(rb->transform().position().y, y0 + expected * kDt, 1e-4f);
    EXPECT_FLOAT_EQ(rb->velocity().x, 0);
  }
}

TEST_F(RigidbodyTest, ImpulseBeforeTheFirstStepIsKept) {
  Rigidbody* rb = FreeBody({0, 0, 0});
  // Given before any step has run, so the impulse has to be kept until the first step applies it
  // together with gravity: 15 - 0.1962 = 14.8038.
  rb->AddForce({0, 15, 0}, ForceMode::Impulse);
  Steps(1);
  EXPECT_NEAR(rb->velocity().y, 15 - kGravityStep, 1e-4f);
}

TEST_F(RigidbodyTest, KinematicBodyIgnoresForcesAndGravity) {
  GameObject* go = Object("runner", {1, 2, 3});
  Rigidbody* rb = Body(go, true);
  go->AddComponent<CapsuleCollider>();
  Steps(1);
  for (ForceMode mode :
       {ForceMode::Impulse, ForceMode::VelocityChange, ForceMode::Force, ForceMode::Acceleration})
    rb->AddForce({0, 150, 0}, mode);
  rb->AddTorque({0, 5, 0}, ForceMode::Impulse);
  Steps(5);
  // Compared exactly: a kinematic pose must come through the steps untouched, not merely close to
  // where it was.
  EXPECT_EQ(rb->velocity(), Vector3(0));
  EXPECT_EQ(rb->angularVelocity(), Vector3(0));
  EXPECT_EQ(go->transform().position(), Vector3(1, 2, 3));
}

TEST_F(RigidbodyTest, DragScalesVelocityEveryStep) {
  Rigidbody* rb = FreeBody({0, 0, 0}, 1, false);
  rb->setDrag(5);
  rb->setAngularDrag(2);
  rb->setVelocity({10, 0, 0});
  rb->setAngularVelocity({0, 4, 0});
  Steps(3);
  // Each step multiplies the speed by 1 - drag * dt. With drag 5 that is 0.9, so 10 becomes 7.29
  // after three steps; with angular drag 2 it is 0.96, so 4 becomes about 3.539. Gravity is off so
  // that nothing else changes the speed.
  EXPECT_NEAR(rb->velocity().x, 10 * std::pow(1 - 5 * kDt, 3.0f), 1e-4f);
  EXPECT_NEAR(rb->angularVelocity().y, 4 * std::pow(1 - 2 * kDt, 3.0f), 1e-4f);

  // Here 1 - 100 * 0.02 is -1, which would turn the body round if the factor were not held at
  // zero.
  rb->setDrag(100);  // more than one step can take: stops dead, never reverses
  Steps(1);
  EXPECT_EQ(rb->velocity(), Vector3(0));
}

TEST_F(RigidbodyTest, GravitySettingAndFrozenAxes) {
  Rigidbody* off = FreeBody({0, 0, 0}, 1, false);
  Rigidbody* frozen = FreeBody({5, 0, 0});
  frozen->setConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
  frozen->setVelocity({1, 3, 0});
  frozen->setAngularVelocity({2, 2, 2});
  // Set before the first step, so all ten steps use it: the sideways body reaches -10 * 0.2 = -2
  // along z. The frozen body has no pull along y now, so it is the freeze alone that cancels its
  // own upward speed of 3, while its free x axis still carries it from 5 to 5.2.
  Physics::setGravity({0, 0, -10});
  Rigidbody* sideways = FreeBody({-5, 0, 0});
  Steps(10);
  EXPECT_EQ(off->transform().position(), Vector3(0));
  EXPECT_NEAR(sideways->velocity().z, -10 * 10 * kDt, 1e-4f);
  EXPECT_FLOAT_EQ(frozen->transform().position().y, 0);
  EXPECT_NEAR(frozen->transform().position().x, 5 + 10 * kDt, 1e-4f);
  EXPECT_EQ(frozen->angularVelocity(), Vector3(0));
  EXPECT_EQ(frozen->transform().rotation(), Quaternion(1, 0, 0, 0));
}

TEST_F(RigidbodyTest, KinematicToDynamicKeepsPoseAndStartsAtRest) {
  GameObject* go = Object("runner", {0, 0, 0});
  Rigidbody* rb = Body(go, true, false);
  go->AddComponent<CapsuleCollider>();
  // Half a unit a step is 25 units a second. None of that speed, nor the velocity set below while
  // the body is kinematic, may be left when it turns dynamic.
  for (int i = 1; i <= 5; ++i) {  // carried along as a follower would, fast
    go->transform().setPosition({i * 0.5f, 1, 0});
    Steps(1);
  }
  go->transform().setRotation(math::Euler({0, 90, 0}));
  rb->setVelocity({3, 0, 0});
  Steps(1);
  const Vector3 pos = go->transform().position();
  const Quaternion rot = go->transform().rotation();

  rb->setIsKinematic(false);
  // Checked before any step runs: the switch itself has to leave the body at rest. With gravity
  // off it must then hold its exact position through the next steps.
  EXPECT_EQ(rb->velocity(), Vector3(0));
  Steps(3);
  EXPECT_EQ(go->transform().position(), pos);
  EXPECT_NEAR(glm::dot(go->transform().rotation(), rot), 1.0f, 1e-6f);
  EXPECT_EQ(rb->velocity(), Vector3(0));

  rb->AddForce({0, 0, 6}, ForceMode::Impulse);  // dynamic now: impulses work
  Steps(1);
  EXPECT_NEAR(rb->velocity().z, 6, 1e-4f);
}

TEST_F(RigidbodyTest, MovingADynamicBodysTransformTeleportsIt) {
  Rigidbody* rb = FreeBody({0, 0, 0}, 1, false);
  rb->setVelocity({1, 0, 0});
  Steps(2);
  // The jump must not be turned into speed: the body keeps its velocity of 1 and moves on from the
  // new place, to 10 + 1 * 0.02 = 10.02.
  rb->transform().setPosition({10, 10, 10});
  Steps(1);
  EXPECT_NEAR(rb->transform().position().x, 10 + kDt, 1e-4f);
  EXPECT_FLOAT_EQ(rb->transform().position().y, 10);
  EXPECT_NEAR(rb->velocity().x, 1, 1e-5f);
}

TEST_F(RigidbodyTest, KinematicBodyPushesDynamicOnes) {
  Box("floor", {0, -0.5f, 0}, {40, 1, 40});
  GameObject* pusher = Object("pusher", {-2, 0.5f, 0});
  Body(pusher, true);
  pusher->AddComponent<BoxCollider>();
  Rigidbody* crate = FreeBody({0, 0.5f, 0});
  // The sphere would roll, so a box takes its place. Both boxes stand on the floor, whose top is
  // at y = 0.
  crate->GetComponent<SphereCollider>()->setEnabled(false);
  crate->gameObject().AddComponent<BoxCollider>();
  for (int i = 0; i < 50; ++i) {
    // The pusher goes from x = -2 to 2.9 at 5 units a second. It meets the crate when its centre
    // is at -1, so a crate that is pushed and not passed through ends well beyond 2.
    pusher->transform().setPosition({-2 + i * 0.1f, 0.5f, 0});
    Steps(1);
  }
  EXPECT_GT(crate->transform().position().x, 2.0f);
}

// Positions of a small pile after some seconds.
std::vector<Vector3> RunPile() {
  // Both runs must begin from the same empty world, since anything left over from the first would
  // change the second.
  sd::FreshStart();
  auto* floor = World::Get().CreateObject("floor")->AddComponent<BoxCollider>();
  floor->setSize({20, 1, 20});
  floor->transform().setPosition({0, -0.5f, 0});
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 12; ++i) {
    GameObject* go = World::Get().CreateObject("crate");
    // The small offsets in x and z make the bodies overlap when seen from above, so they fall onto
    // each other and the result depends on many contacts. Odd ones are boxes, even ones spheres.
    go->transform().setPosition({0.3f * (i % 3), 1.0f + 1.1f * i, 0.2f * (i % 2)});
    go->transform().setRotation(math::Euler({7.0f * i, 13.0f * i, 0}));
    bodies.push_back(go->AddComponent<Rigidbody>());
    if (i % 2)
      go->AddComponent<BoxCollider>();
    else
      go->AddComponent<SphereCollider>();
  }
  GameObject* runner = World::Get().CreateObject("runner");
  runner->AddComponent<Rigidbody>()->setIsKinematic(true);
  runner->AddComponent<CapsuleCollider>();
  for (int step = 0; step < 150; ++step) {
    runner->transform().setPosition({-4 + step * 0.05f, 1, 0});
    if (step == 60) bodies[3]->AddForce({0, 15, 0}, ForceMode::Impulse);
    World::Get().Step(0.02);
  }
  std::vector<Vector3> out;
  for (Rigidbody* rb : bodies) {
    // Position and velocity alternate: body k has its position at 2k and its velocity at 2k + 1.
    out.push_back(rb->transform().position());
    out.push_back(rb->velocity());
  }
  return out;
}

// A stone falls onto a plank that its parent slides in beneath it from far away, with no other
// body about: the stone lands on the plank instead of falling through.
TEST_F(RigidbodyTest, AFallingBodyLandsOnAPlankSlidInFromFarAway) {
  Rigidbody* stone = FreeBody({0, 3, 0});
  EntryProbe* probe = Probe(&stone->gameObject());
  GameObject* carrier = Object("carrier", {40, 0, 0});
  GameObject* plank = Object("plank", {40, 0, 0}, &carrier->transform());
  plank->AddComponent<BoxCollider>()->setSize({4, 0.5f, 4});
  for (int i = 1; i <= 60; ++i) {
    // The plank arrives under the stone at step 20 and stays there, as the maximum stops the
    // carrier at 0. By then the stone has fallen only about 0.8, from 3 to about 2.2. It should
    // come to rest near 0.75, half the plank's thickness plus its own radius, whereas a free fall
    // would take it below -4 by step 60.
    carrier->transform().setPosition({std::max(0.0f, 40.0f - 2.0f * static_cast<float>(i)), 0, 0});
    Steps(1);
  }
  EXPECT_EQ(probe->log, std::vector<std::string>{"collision:plank"});
  EXPECT_GT(stone->transform().position().y, 0.5f);
}

TEST(PhysicsDeterminism, IdenticalRunsGiveBitIdenticalPoses) {
  const std::vector<Vector3> a = RunPile();
  const std::vector<Vector3> b = RunPile();
  ASSERT_EQ(a.size(), b.size());
  // Comparing bytes is stricter than comparing floats, which would take 0 and -0 as equal. The
  // sizes are asserted first because both buffers are read to the length of the first.
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(Vector3)), 0);
  EXPECT_NE(a[0], a[2]);  // something actually moved differently
  sd::FreshStart();
}

TEST_F(RigidbodyTest, SceneFilesSetBodiesAndColliders) {
  const char* json = R"({"objects":[{"name":"runner","components":[
      {"type":"Rigidbody","mass":2.5,"drag":0.5,"useGravity":false,"isKinematic":true,"constraints":"FreezeRotation"},
      {"type":"CapsuleCollider","radius":0.3,"height":1.7,"direction":2,"isTrigger":true,"center":[0,0.9,0]}]},
      {"name":"zone","components":[{"type":"BoxCollider","size":[2,3,4]},{"type":"SphereCollider","radius":2,"enabled":false}]}]})";
  SceneLoadResult r = SceneLoader::LoadFromJson(nlohmann::json::parse(json), "physics-scene");
  // Has to stop the test on failure, since the lookups below use what they find without checking
  // for null.
  ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
  auto* rb = World::Get().Find("runner")->GetComponent<Rigidbody>();
  EXPECT_FLOAT_EQ(rb->mass(), 2.5f);
  EXPECT_FLOAT_EQ(rb->drag(), 0.5f);
  EXPECT_FALSE(rb->useGravity());
  EXPECT_TRUE(rb->isKinematic());
  EXPECT_TRUE(rb->freezeRotation());
  auto* cap = World::Get().Find("runner")->GetComponent<CapsuleCollider>();
  EXPECT_EQ(cap->direction(), 2);
  EXPECT_TRUE(cap->isTrigger());
  EXPECT_EQ(cap->center(), Vector3(0, 0.9f, 0));
  EXPECT_EQ(World::Get().Find("zone")->GetComponent<BoxCollider>()->size(), Vector3(2, 3, 4));
  EXPECT_FALSE(World::Get().Find("zone")->GetComponent<SphereCollider>()->enabled());
}

}  // namespace
}  // namespace sd::testing
