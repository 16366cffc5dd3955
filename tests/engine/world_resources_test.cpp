// Time, the pointer, the screen, the physics settings and the preference store belong to the
// world: a new world begins with fresh ones though nothing resets them, and the world that ends
// keeps its own until its last hook has run.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Screen.h"

namespace {

using sd::Input;
using sd::Physics;
using sd::PlayerPrefs;
using sd::Screen;
using sd::Time;
using sd::World;

// What a behaviour sees of its world's resources as the world ends.
struct SeenAtEnd {
  long long frame = -1;
  double time = -1;
  int coins = -1;
  int width = -1;
  float gravityY = 0;
};
SeenAtEnd seen;

class EndWatcher : public sd::Behaviour {
  SD_COMPONENT(EndWatcher)
 public:
  void OnDestroy() override {
    seen = {Time::frameCount(), Time::time(), PlayerPrefs::GetInt("coins", -2), Screen::width(),
            Physics::gravity().y};
    PlayerPrefs::SetInt("written at the end", 1);  // into the ending world's store
  }
};
SD_REGISTER_COMPONENT_BASE(EndWatcher, sd::Behaviour)
void EndWatcher::Register(sd::TypeBuilder<EndWatcher>&) {}

constexpr double kFrame = 0.05;

// Changes every resource of the current world away from how a world begins.
void ChangeEverything(int& observed) {
  World& w = World::Get();
  Time::setTimeScale(0.5f);
  Input::SetWidgetHitTest([](sd::Vector2) { return true; });  // every press is the interface's
  Input::SetPointer(true, {10, 20});
  w.Step(kFrame);
  w.Step(kFrame);
  w.Step(kFrame);
  Screen::SetSize(640, 480);
  Screen::SetSafeInsets(1, 2, 3, 4);
  Physics::setGravity({0, 0, -10});
  Physics::setQueriesHitTriggers(false);
  Physics::SetLayerName(9, "Hazard");
  Physics::IgnoreLayerCollision(3, 4);
  PlayerPrefs::SetWriteObserver([&observed](const std::string&, const sd::PrefValue&) { ++observed; });
  PlayerPrefs::SetInt("coins", 7);
}

TEST(WorldResources, ANewWorldBeginsWithFreshOnesWithoutAnyReset) {
  sd::ResetAll();
  int observed = 0;
  ChangeEverything(observed);
  ASSERT_EQ(Time::frameCount(), 3);
  ASSERT_TRUE(Input::rawHeld());
  ASSERT_FALSE(Input::GetMouseButton());
  ASSERT_EQ(Screen::width(), 640);
  ASSERT_EQ(observed, 1);

  World::Renew();  // nothing else: no reset of any one of them

  EXPECT_EQ(Time::frameCount(), 0);
  EXPECT_EQ(Time::time(), 0);
  EXPECT_EQ(Time::unscaledTime(), 0);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(Input::rawHeld());
  EXPECT_EQ(Input::mousePosition(), sd::Vector2(0, 0));
  EXPECT_EQ(Screen::width(), Screen::kDefaultWidth);
  EXPECT_EQ(Screen::height(), Screen::kDefaultHeight);
  EXPECT_EQ(Screen::safeWidth(), Screen::kDefaultWidth);
  EXPECT_EQ(Screen::insetTop(), 0);
  EXPECT_EQ(Physics::gravity(), sd::Vector3(0, -9.81f, 0));
  EXPECT_TRUE(Physics::queriesHitTriggers());
  EXPECT_EQ(Physics::NameToLayer("Hazard"), -1);
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 4));
  EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
  PlayerPrefs::SetInt("coins", 1);
  EXPECT_EQ(observed, 1) << "the old world's observer heard a write of the new one";

  // The new world's pointer has no widget test of the old one: a press is the race finger.
  Input::SetPointer(true, {10, 20});
  World::Get().Step(kFrame);
  EXPECT_TRUE(Input::GetMouseButtonDown());
  EXPECT_NEAR(Time::time(), kFrame, 1e-6) << "scaled by the old world's time scale";
  sd::ResetAll();
}

TEST(WorldResources, TheEndingWorldsHooksSeeItsOwnAndLeaveNothingBehind) {
  sd::ResetAll();
  int observed = 0;
  ChangeEverything(observed);
  World::Get().CreateObject("watcher")->AddComponent<EndWatcher>();
  seen = {};

  World::Renew();

  EXPECT_EQ(seen.frame, 3);
  EXPECT_NEAR(seen.time, 3 * kFrame * 0.5, 1e-6);
  EXPECT_EQ(seen.coins, 7);
  EXPECT_EQ(seen.width, 640);
  EXPECT_EQ(seen.gravityY, 0);
  EXPECT_EQ(observed, 2) << "the ending world's observer hears its last write";
  EXPECT_FALSE(PlayerPrefs::HasKey("written at the end"));
  EXPECT_TRUE(World::Get().Objects().empty());
  sd::ResetAll();
}

}  // namespace
