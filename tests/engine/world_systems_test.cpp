/*
 * Checks how a world installs, finds, replaces and runs its systems, and where their phase hooks
 * fall among the hooks of behaviours. The probes append a word to one shared list as they run, so
 * a test steps or draws the world and compares the list with the expected sequence. The fixture
 * resets the world and empties that list before each test.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/StandardSystems.h"

namespace {

std::vector<std::string> hooks;

// N makes each instance a type of its own, so several can be installed side by side even though
// they share one kName.
template <int N>
struct Probe : sd::System {
  static constexpr std::string_view kName = "probe";
  void BeginFrame() override { hooks.push_back("begin" + std::to_string(N)); }
  void PostUpdate() override { hooks.push_back("post" + std::to_string(N)); }
  void Render() override { hooks.push_back("render" + std::to_string(N)); }
};

// Installs another system from inside a hook, as a program's set-up code might run from a frame.
struct Installer : sd::System {
  static constexpr std::string_view kName = "installer";
  void PreUpdate() override {
    hooks.push_back("pre");
    // Without this check every frame would replace the probe. PostUpdate is still ahead in the
    // frame, so the new system's hook runs in the very step that installs it.
    if (!sd::World::Get().Find<Probe<9>>())
      sd::World::Get().Install<Probe<9>>({{sd::Phase::PostUpdate, 100}});
  }
};

struct Missing : sd::System {
  static constexpr std::string_view kName = "missing";
};

class HookOrderProbe : public sd::Behaviour {
  SD_COMPONENT(HookOrderProbe)
 public:
  void Update() override { hooks.push_back("Update"); }
  void LateUpdate() override { hooks.push_back("LateUpdate"); }
};
SD_REGISTER_COMPONENT_BASE(HookOrderProbe, sd::Behaviour)
void HookOrderProbe::Register(sd::TypeBuilder<HookOrderProbe>&) {}

class WorldSystems : public ::testing::Test {
 protected:
  void SetUp() override {
    sd::ResetAll();
    hooks.clear();
  }
  void TearDown() override { sd::ResetAll(); }
  sd::World& world() { return sd::World::Get(); }  // the reset above begins a new one
};

TEST_F(WorldSystems, PhasesRunByOrderThenInstallOrderAndStepNeverDraws) {
  world().CreateObject("probe")->AddComponent<HookOrderProbe>();
  world().Install<Probe<2>>(
      {{sd::Phase::BeginFrame, 5}, {sd::Phase::PostUpdate, -1}, {sd::Phase::Render, 0}});
  world().Install<Probe<1>>({{sd::Phase::BeginFrame, 5}, {sd::Phase::PostUpdate, 3}, {sd::Phase::Render, 0}});
  world().Install<Probe<3>>({{sd::Phase::BeginFrame, -7}});
  world().Install<Installer>({{sd::Phase::PreUpdate, 0}});
  world().Step(1.0 / 60);
  // In BeginFrame -7 goes first, and the tie at 5 falls to probe 2, installed before probe 1.
  // PostUpdate runs -1, 3, then 100 for the probe added mid-frame, all between Update and
  // LateUpdate.
  EXPECT_EQ(hooks, (std::vector<std::string>{"begin3", "begin2", "begin1", "pre", "Update", "post2", "post1",
                                             "post9", "LateUpdate"}));
  hooks.clear();
  world().Render();
  EXPECT_EQ(hooks, (std::vector<std::string>{"render2", "render1"}));
}

TEST_F(WorldSystems, InstallingATypeAgainReplacesItAndResetUninstallsEverything) {
  world().Install<Probe<1>>({{sd::Phase::BeginFrame, 0}});
  auto& second = world().Install<Probe<1>>({{sd::Phase::PostUpdate, 0}});
  EXPECT_EQ(world().Find<Probe<1>>(), &second);
  world().Step(1.0 / 60);
  // The replacement asked for PostUpdate only, so a "begin1" here would mean the first instance
  // still runs.
  EXPECT_EQ(hooks, (std::vector<std::string>{"post1"}));
  sd::ResetAll();
  EXPECT_EQ(world().Find<Probe<1>>(), nullptr);
}

TEST_F(WorldSystems, AMissingSystemIsOneErrorNotANewSystem) {
  sd::LogCapture log(sd::LogLevel::Error);
  EXPECT_EQ(world().Need<Missing>(), nullptr);
  EXPECT_EQ(world().Need<Missing>(), nullptr);
  EXPECT_EQ(world().Find<Missing>(), nullptr);
  // Two failed lookups leave a single line, so a lookup repeated each frame does not flood the
  // log.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("no missing system is installed"), std::string::npos);
}

TEST_F(WorldSystems, ComponentsWithoutTheirSystemSayWhichOneIsMissing) {
  sd::LogCapture log(sd::LogLevel::Error);
  sd::GameObject* go = world().CreateObject("go");
  // Adding the components is enough to log the errors; no step is run.
  go->AddComponent<sd::BoxCollider>();
  go->AddComponent<sd::Animator>();
  go->AddComponent<sd::AudioSource>();
  EXPECT_TRUE(log.contains("no physics system"));
  EXPECT_TRUE(log.contains("no animation system"));
  EXPECT_TRUE(log.contains("no audio system"));
}

}  // namespace
