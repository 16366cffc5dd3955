// Trigger and collision entry callbacks: when they fire, to whom, how often, in what order.
#include <algorithm>
#include <cmath>
#include <functional>

#include "physics_fixture.h"

namespace sd::testing {
namespace {

using Log = std::vector<std::string>;

// Each scene attaches probes, moves transforms between Steps calls and compares whole logs. A log
// keeps growing through a test, so later expectations repeat the earlier entries.
class EntriesTest : public PhysicsTest {
 protected:
  // A kinematic capsule runner moved by its transform, as a follower moves the runners.
  GameObject* Runner(const Vector3& pos) {
    GameObject* go = Object("runner", pos);
    Body(go, true);
    // The capsule stands along y, so around its position it reaches 0.3 in x and z and 0.9 up and
    // down.
    auto* cap = go->AddComponent<CapsuleCollider>();
    cap->setRadius(0.3f);
    cap->setHeight(1.8f);
    return go;
  }
};

TEST_F(EntriesTest, KinematicCapsuleEntersStaticTriggerOncePerOverlap) {
  GameObject* runner = Runner({-3, 0, 0});
  EntryProbe* runnerProbe = Probe(runner);
  BoxCollider* volume = Box("enemy", {0, 0, 0}, Vector3(1), true);
  EntryProbe* volumeProbe = Probe(&volume->gameObject());

  Steps(3);
  EXPECT_TRUE(runnerProbe->log.empty());
  for (float x : {-0.2f, 0.0f, 0.2f}) {  // three steps inside the volume
    runner->transform().setPosition({x, 0, 0});
    Steps(1);
  }
  // Only the box is a trigger and only the runner has a body, yet both objects are told, each with
  // the other's name.
  EXPECT_EQ(runnerProbe->log, Log{"trigger:enemy"});
  EXPECT_EQ(volumeProbe->log, Log{"trigger:runner"});

  // At x = 3 the capsule starts at 2.7, past the box's end at 0.5, so the overlap ends and the
  // return is a second entry.
  runner->transform().setPosition({3, 0, 0});
  Steps(2);
  runner->transform().setPosition({0, 0, 0});
  Steps(2);
  EXPECT_EQ(runnerProbe->log, (Log{"trigger:enemy", "trigger:enemy"}));
  EXPECT_EQ(volumeProbe->log, (Log{"trigger:runner", "trigger:runner"}));
}

// A moving static volume far from every body keeps an old box in the broad phase; wherever and
// however it comes to a runner, the entry comes the step they overlap.
TEST_F(EntriesTest, AVolumeThatMovedFarAwayIsMetTheStepItReachesARunner) {
  struct Case {
    const char* what;
    std::vector<float> path;  // x of the volume, one a step, after a while far away
  };
  const Case cases[] = {
      {"sweeps in step by step", {12, 9, 6, 3, 1.5f, 0.5f, 0}},
      {"jumps onto the runner at once", {40, 0}},
      {"stands still far away, then jumps", {30, 30, 30, 30, 30, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sd::FreshStart();
    GameObject* runner = Runner({0, 0, 0});
    EntryProbe* probe = Probe(runner);
    BoxCollider* volume = Box("enemy", {60, 0, 0}, Vector3(1), true);
    for (int i = 0; i < 6; ++i) {  // moving, far away
      volume->transform().setPosition({50.0f + static_cast<float>(i), 0, 0});
      Steps(1);
    }
    for (size_t i = 0; i < c.path.size(); ++i) {
      volume->transform().setPosition({c.path[i], 0, 0});
      Steps(1);
      const bool overlaps = std::fabs(c.path[i]) < 0.8f;
      EXPECT_EQ(probe->log.size(), overlaps ? 1u : 0u) << "after step " << i;
      if (overlaps) break;
    }
  }
}

// A volume whose parents carry it about far from every body: however they bring it to the
// runner, the entry comes the step it overlaps, and never before.
TEST_F(EntriesTest, AVolumeCarriedByItsParentsIsMetTheStepItReachesARunner) {
  struct Case {
    const char* what;
    // Moves the volume's parents for step `i`.
    std::function<void(Transform& root, Transform& pivot, int i)> move;
  };
  const Case cases[] = {
      // The volume sits 5 from the pivot: a half turn brings it from x = 10 onto the runner.
      {"the pivot turns it in",
       [](Transform&, Transform& pivot, int i) {
         pivot.setLocalRotation(math::Euler({0, 20.0f * static_cast<float>(i), 0}));
       }},
      {"the root slides it in",
       [](Transform& root, Transform&, int i) {
         root.setLocalPosition({5.0f - 1.5f * static_cast<float>(i), 0, 0});
       }},
      {"the root turns while the pivot slides",
       [](Transform& root, Transform& pivot, int i) {
         root.setLocalRotation(math::Euler({0, 3.0f * static_cast<float>(i), 0}));
         pivot.setLocalPosition({5.0f - static_cast<float>(i), 0, 0});
       }},
      {"the root jumps it in after standing far off",
       [](Transform& root, Transform&, int i) {
         root.setLocalPosition({i < 6 ? 40.0f : -10.0f, 0, 0});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sd::FreshStart();
    GameObject* runner = Runner({0, 0, 0});
    EntryProbe* probe = Probe(runner);
    GameObject* root = Object("root", {0, 0, 0});
    GameObject* pivot = Object("pivot", {5, 0, 0}, &root->transform());
    GameObject* volume = Object("enemy", {10, 0, 0}, &pivot->transform());
    auto* sphere = volume->AddComponent<SphereCollider>();
    sphere->setRadius(0.5f);
    sphere->setIsTrigger(true);
    Steps(1);
    bool met = false;
    for (int i = 1; i <= 20 && !met; ++i) {
      c.move(root->transform(), pivot->transform(), i);
      Steps(1);
      const Vector3 at = volume->transform().position();
      met = std::hypot(at.x, at.z) < 0.79f;
      EXPECT_EQ(probe->log.size(), met ? 1u : 0u) << "after step " << i << " at " << at.x << ", " << at.z;
    }
    EXPECT_TRUE(met);
  }
}

// A volume that jumps away from a runner it touches and back is met again: the broad phase's old
// box for it must not keep the pair touching.
TEST_F(EntriesTest, AVolumeThatJumpsAwayAndBackIsMetAgain) {
  GameObject* runner = Runner({0, 0, 0});
  EntryProbe* probe = Probe(runner);
  GameObject* root = Object("root", {0, 0, 0});
  BoxCollider* volume = Box("enemy", {0, 0, 0}, Vector3(1), true);
  volume->transform().SetParent(&root->transform());
  Steps(2);
  ASSERT_EQ(probe->log.size(), 1u);
  for (float x : {60.0f, 61.0f, 62.0f, 0.0f}) {
    root->transform().setPosition({x, 0, 0});
    Steps(1);
  }
  EXPECT_EQ(probe->log.size(), 2u);
}

// A trigger on an arm of a body is carried by the body, by its own moves and by the body's scale:
// however it comes to a volume, the entry comes the step they overlap.
TEST_F(EntriesTest, ATriggerOnABodysArmMeetsAVolumeWhereverItIsCarried) {
  struct Case {
    const char* what;
    std::function<void(Transform& body, Transform& arm, float i)> move;
  };
  const Case cases[] = {
      {"the body moves",
       [](Transform& body, Transform&, float i) {
         body.setLocalPosition({0.5f * i, 0, 0});
       }},
      {"the arm moves",
       [](Transform&, Transform& arm, float i) {
         arm.setLocalPosition({1 + 0.5f * i, 0, 0});
       }},
      {"the body grows",
       [](Transform& body, Transform&, float i) { body.setLocalScale(Vector3(1 + 0.5f * i)); }},
      {"the body moves while the arm turns",
       [](Transform& body, Transform& arm, float i) {
         body.setLocalPosition({0.5f * i, 0, 0});
         arm.setLocalRotation(math::Euler({0, 30 * i, 0}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sd::FreshStart();
    GameObject* body = Runner({0, 0, 0});
    GameObject* arm = Object("arm", {1, 0, 0}, &body->transform());
    auto* hand = arm->AddComponent<SphereCollider>();
    hand->setRadius(0.3f);
    hand->setIsTrigger(true);
    BoxCollider* volume = Box("volume", {3, 0, 0}, Vector3(1), true);
    EntryProbe* probe = Probe(&volume->gameObject());
    Steps(1);
    bool met = false;
    for (int i = 1; i <= 8 && !met; ++i) {
      c.move(body->transform(), arm->transform(), static_cast<float>(i));
      Steps(1);
      const float x = arm->transform().position().x, r = 0.3f * arm->transform().lossyScale().x;
      met = std::fabs(x - 3) < 0.5f + r - 1e-3f;
      EXPECT_EQ(std::count(probe->log.begin(), probe->log.end(), "trigger:arm"), met ? 1 : 0)
          << "after step " << i << " at " << x;
    }
    EXPECT_TRUE(met);
  }
}

TEST_F(EntriesTest, PairsWithoutABodyReportNothing) {
  // Along x the boxes span -0.5 to 0.5, -0.3 to 0.7 and -0.7 to 0.3, so trigger a overlaps a solid
  // and another trigger. With no Rigidbody on either side, neither pair may be reported.
  BoxCollider* a = Box("a", {0, 0, 0}, Vector3(1), true);
  Box("b", {0.2f, 0, 0});
  Box("c", {-0.2f, 0, 0}, Vector3(1), true);
  EntryProbe* probe = Probe(&a->gameObject());
  Steps(3);
  EXPECT_TRUE(probe->log.empty());
}

TEST_F(EntriesTest, ChildColliderReportsToItsObjectAndToTheBodyObject) {
  GameObject* runner = Object("runner", {-3, 0, 0});
  Body(runner, true);
  // This is a world position, one unit above the runner. Moving the runner to the origin carries
  // the sphere to (0, 1, 0), the middle of the podium, with its lowest point at 0.6 and the
  // ground's top at 0.
  GameObject* model = Object("model", {-3, 1, 0}, &runner->transform());
  auto* bodyCollider = model->AddComponent<SphereCollider>();
  bodyCollider->setRadius(0.4f);
  EntryProbe* runnerProbe = Probe(runner);
  EntryProbe* modelProbe = Probe(model);
  BoxCollider* podium = Box("climb", {0, 1, 0}, Vector3(1), true);
  Box("ground", {0, -0.5f, 0}, {20, 1, 20});  // under the runner's origin, clear of its collider

  Steps(1);
  runner->transform().setPosition({0, 0, 0});
  Steps(1);
  // One overlap is told twice: to the model, which holds the collider, and to the runner, whose
  // Rigidbody it belongs to.
  EXPECT_EQ(runnerProbe->log, Log{"trigger:climb"});
  EXPECT_EQ(modelProbe->log, Log{"trigger:climb"});
  EXPECT_EQ(bodyCollider->attachedRigidbody(), runner->GetComponent<Rigidbody>());
  EXPECT_EQ(podium->attachedRigidbody(), nullptr);
}

TEST_F(EntriesTest, TriggerOnABodyEntersSolidAndTriggerColliders) {
  GameObject* runner = Runner({-5, 0, 0});
  // With the moving side a trigger, the solid wall must come as a trigger entry too, not as a
  // collision.
  runner->GetComponent<CapsuleCollider>()->setIsTrigger(true);
  EntryProbe* probe = Probe(runner);
  Box("wall", {0, 0, 0});
  Box("zone", {0, 0, 0}, Vector3(1), true);
  Steps(1);
  runner->transform().setPosition({0, 0, 0});
  Steps(1);
  EXPECT_EQ(probe->log, (Log{"trigger:wall", "trigger:zone"}));
}

TEST_F(EntriesTest, SolidSwitchedToTriggerStopsCollidingFromTheNextStep) {
  BoxCollider* floor = Box("floor", {0, -0.5f, 0}, {10, 1, 10});
  // The ball's lowest point starts at -0.05, already inside the floor whose top is at 0, so
  // contact begins at once and settles with the centre near 0.5.
  GameObject* ball = Object("ball", {0, 0.45f, 0});
  Body(ball, false);
  ball->AddComponent<SphereCollider>()->setRadius(0.5f);
  EntryProbe* probe = Probe(ball);

  Steps(50);
  EXPECT_EQ(probe->log, Log{"collision:floor"});  // once, though it rests there for 50 steps
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);

  floor->setIsTrigger(true);
  Steps(1);
  EXPECT_EQ(probe->log, (Log{"collision:floor", "trigger:floor"}));
  // After 21 steps of free fall the centre is near -0.4, still within the floor, which reaches
  // down to -1. The trigger pair has therefore lasted, and the log stays at two.
  Steps(20);
  EXPECT_LT(ball->transform().position().y, 0.0f);  // it falls through
  EXPECT_EQ(probe->log.size(), 2u);

  floor->setIsTrigger(false);  // back to solid while the ball is still inside it: a new pair
  Steps(1);
  EXPECT_EQ(probe->log.back(), "collision:floor");
}

TEST_F(EntriesTest, CollisionDescribesTheOtherSideContactsAndVelocity) {
  Box("floor", {0, -0.5f, 0}, {10, 1, 10});
  GameObject* ball = Object("ball", {0, 1.0f, 0});
  Rigidbody* rb = Body(ball, false);
  ball->AddComponent<SphereCollider>()->setRadius(0.5f);
  // The gap under the ball is 0.5 and it falls at least 0.1 a step, so it lands within about five
  // steps and 30 leave ample time.
  rb->setVelocity({0, -5, 0});
  EntryProbe* ballProbe = Probe(ball);
  EntryProbe* floorProbe = Probe(World::Get().Find("floor"));

  Steps(30);
  ASSERT_EQ(ballProbe->collisions.size(), 1u);
  ASSERT_EQ(floorProbe->collisions.size(), 1u);
  const Collision& onBall = ballProbe->collisions[0];
  EXPECT_EQ(onBall.gameObject->name, "floor");
  EXPECT_EQ(onBall.rigidbody, nullptr);
  ASSERT_GT(onBall.contactCount(), 0);
  EXPECT_NEAR(onBall.contacts[0].normal.y, 1.0f, 1e-3f);  // from the floor towards the ball
  EXPECT_NEAR(onBall.contacts[0].point.y, 0.0f, 0.1f);
  EXPECT_GT(onBall.relativeVelocity.y, 4.0f);  // the floor approaches the falling ball
  // The floor hears of the same touch from its own side: the normal and the relative velocity
  // change sign, and rigidbody now names the ball's body.
  const Collision& onFloor = floorProbe->collisions[0];
  EXPECT_EQ(onFloor.rigidbody, rb);
  EXPECT_NEAR(onFloor.contacts[0].normal.y, -1.0f, 1e-3f);
  EXPECT_LT(onFloor.relativeVelocity.y, -4.0f);
}

TEST_F(EntriesTest, EntriesOfOneStepArriveInInstanceIdOrder) {
  GameObject* runner = Runner({-5, 0, 0});
  EntryProbe* probe = Probe(runner);
  // Made in this order, so ids ascend; the runner was made first.
  for (const char* name : {"first", "second", "third"}) Box(name, {0, 0, 0}, Vector3(1), true);
  Steps(1);
  runner->transform().setPosition({0, 0, 0});
  Steps(1);
  EXPECT_EQ(probe->log, (Log{"trigger:first", "trigger:second", "trigger:third"}));
}

TEST_F(EntriesTest, CallbacksThatDestroyOrDisableSkipWhatIsGone) {
  GameObject* runner = Runner({-5, 0, 0});
  EntryProbe* probe = Probe(runner);
  EntryProbe* late = Probe(runner);  // second behaviour on the same object
  Box("first", {0, 0, 0}, Vector3(1), true);
  BoxCollider* second = Box("second", {0, 0, 0}, Vector3(1), true);
  BoxCollider* third = Box("third", {0, 0, 0}, Vector3(1), true);
  int heardBySecond = 0;
  Probe(&second->gameObject())->onEntry = [&](GameObject&) { ++heardBySecond; };
  probe->onEntry = [&](GameObject& other) {
    // Needed because the later entry into third calls this again, when second is already destroyed
    // and must not be touched.
    if (other.name != "first") return;
    World::Get().DestroyImmediate(&second->gameObject());
    third->setEnabled(false);
  };
  Steps(1);
  runner->transform().setPosition({0, 0, 0});
  Steps(1);
  EXPECT_EQ(probe->log, Log{"trigger:first"});
  // Both probes on the runner still hear the entry into first; only entries whose other side is
  // gone or disabled are dropped.
  EXPECT_EQ(late->log, Log{"trigger:first"});
  EXPECT_EQ(heardBySecond, 0);

  // The entry into "third" was never delivered: enabled again, it is reported. A disabled
  // behaviour hears nothing.
  late->setEnabled(false);
  third->setEnabled(true);
  Steps(1);
  EXPECT_EQ(probe->log, (Log{"trigger:first", "trigger:third"}));
  EXPECT_EQ(late->log, Log{"trigger:first"});
  Steps(2);
  EXPECT_EQ(probe->log.size(), 2u);
}

TEST_F(EntriesTest, InactiveObjectsLeaveTheWorldAndComeBack) {
  GameObject* runner = Runner({0, 0, 0});
  EntryProbe* probe = Probe(runner);
  BoxCollider* volume = Box("zone", {0, 0, 0}, Vector3(1), true);
  PhysicsWorld& physics = *World::Get().Find<PhysicsWorld>();
  Steps(1);
  EXPECT_EQ(probe->log.size(), 1u);
  EXPECT_EQ(physics.collisionObjectCount(), 2);

  volume->gameObject().SetActive(false);
  Steps(1);
  EXPECT_EQ(physics.collisionObjectCount(), 1);
  volume->gameObject().SetActive(true);
  Steps(1);
  EXPECT_EQ(probe->log.size(), 2u);  // left while inactive, so this is a new entry

  // The zone stays behind alone; destroying it next leaves none, as the runner is still inactive.
  runner->SetActive(false);
  Steps(1);
  EXPECT_EQ(physics.collisionObjectCount(), 1);
  World::Get().DestroyImmediate(&volume->gameObject());
  Steps(1);
  EXPECT_EQ(physics.collisionObjectCount(), 0);
}

TEST_F(EntriesTest, IgnoredLayerPairsDoNotMeet) {
  GameObject* runner = Runner({0, 0, 0});
  runner->layer = 8;
  EntryProbe* probe = Probe(runner);
  Box("zone", {0, 0, 0}, Vector3(1), true)->gameObject().layer = 9;
  Physics::IgnoreLayerCollision(8, 9);
  Steps(2);
  EXPECT_TRUE(probe->log.empty());
  // The runner has not moved. An overlap that was ignored does not count as begun, so lifting the
  // rule reports it as a new entry.
  Physics::IgnoreLayerCollision(8, 9, false);
  Steps(1);
  EXPECT_EQ(probe->log, Log{"trigger:zone"});
}

}  // namespace
}  // namespace sd::testing
