// The physics sync skips colliders whose objects, settings and transforms are as it last found
// them: what Bullet is told must be what a sync that looks at every collider in full tells it.
#include <functional>
#include <string>
#include <vector>

#include "physics_fixture.h"

namespace sd::testing {
namespace {

class SyncTest : public PhysicsTest {
 protected:
  // A race in miniature: a runner with a hand trigger, a far volume carried about by its parent,
  // and colliders that are switched off and on, turned into triggers, moved to another layer,
  // hidden with their parent, resized, handed to another parent, destroyed and made, one change a
  // step while everything else stands still. Returns what Bullet holds after each step.
  static std::vector<std::string> Run(bool thorough) {
    sd::FreshStart();
    auto* physics = World::Get().Need<PhysicsWorld>();
    physics->SetThoroughSync(thorough);
    GameObject* runner = Object("runner", {0, 0, 0});
    Body(runner, true);
    auto* capsule = runner->AddComponent<CapsuleCollider>();
    capsule->setRadius(0.3f);
    capsule->setHeight(1.8f);
    GameObject* arm = Object("arm", {0.5f, 0, 0}, &runner->transform());
    auto* hand = arm->AddComponent<SphereCollider>();
    hand->setRadius(0.2f);
    hand->setIsTrigger(true);
    GameObject* carrier = Object("carrier", {30, 0, 0});
    GameObject* volume = Object("volume", {0, 0, 2}, &carrier->transform());
    volume->AddComponent<BoxCollider>()->setIsTrigger(true);
    GameObject* holder = Object("holder", {2, 0, 0});
    GameObject* wall = Object("wall", {0, 0, 0}, &holder->transform());
    auto* wallBox = wall->AddComponent<BoxCollider>();
    BoxCollider* plank = Box("plank", {1, -1, 0}, {2, 0.2f, 2});
    Box("post", {4, 0, 0});

    const std::vector<std::function<void()>> changes = {
        [] {},
        [&] { wallBox->setEnabled(false); },
        [&] { wallBox->setEnabled(true); },
        [&] { plank->setIsTrigger(true); },
        [&] { plank->gameObject().layer = 2; },
        [&] { holder->SetActive(false); },
        [&] { holder->SetActive(true); },
        [&] {
          wallBox->setSize({1, 2, 1});
        },
        [&] { plank->transform().SetParent(&carrier->transform()); },
        [&] { World::Get().DestroyImmediate(volume); },
        [&] {
          Box("crate", {3, 0, 0});
        },
        [&] { World::Get().DestroyImmediate(holder); },
        [] {},
    };
    std::vector<std::string> held;
    for (size_t i = 0; i < changes.size(); ++i) {
      const float step = static_cast<float>(i);
      runner->transform().setPosition({0.1f * step, 0, 0});
      carrier->transform().setLocalPosition({30 - 2 * step, 0, 0});
      changes[i]();
      Steps(1);
      held.push_back(physics->DescribeBullet());
    }
    return held;
  }
};

TEST_F(SyncTest, BulletHoldsWhatAFullLookAtEveryColliderWouldGiveIt) {
  const std::vector<std::string> thorough = Run(true), quick = Run(false);
  ASSERT_EQ(quick.size(), thorough.size());
  for (size_t i = 0; i < quick.size(); ++i) EXPECT_EQ(quick[i], thorough[i]) << "after step " << i;
}

}  // namespace
}  // namespace sd::testing
