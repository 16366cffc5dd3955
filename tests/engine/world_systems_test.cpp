#include <gtest/gtest.h>

#include "engine/core/Engine.h"

namespace {

std::vector<std::string> hooks;

template <int N>
struct Late : sd::System {
  void PostUpdate() override { hooks.push_back("late" + std::to_string(N)); }
};

// Makes more systems from inside a hook, as a system's event handlers may (an animation event that
// starts a sound creates the audio system). The list of systems grows during the pass.
struct Spawner : sd::System {
  void PreUpdate() override {
    hooks.push_back("pre");
    sd::World::Get().system<Late<1>>();
    sd::World::Get().system<Late<2>>();
    sd::World::Get().system<Late<3>>();
  }
};

class HookOrderProbe : public sd::Behaviour {
  SD_COMPONENT(HookOrderProbe)
 public:
  void Update() override { hooks.push_back("Update"); }
  void LateUpdate() override { hooks.push_back("LateUpdate"); }
};
SD_REGISTER_COMPONENT_BASE(HookOrderProbe, sd::Behaviour)
void HookOrderProbe::Register(sd::TypeBuilder<HookOrderProbe>&) {}

TEST(WorldSystems, HooksMaySafelyCreateSystemsAndPostUpdateRunsBeforeLateUpdate) {
  sd::World::Reset();
  hooks.clear();
  sd::World::Get().CreateObject("probe")->AddComponent<HookOrderProbe>();
  sd::World::Get().system<Spawner>();
  sd::World::Get().Step(1.0 / 60);
  EXPECT_EQ(hooks, (std::vector<std::string>{"pre", "Update", "late1", "late2", "late3", "LateUpdate"}));
  sd::World::Reset();
}

}  // namespace
