// The scene managers wake first, wherever a level file puts them.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/core/Scene.h"
#include "engine/runtime/StandardSystems.h"
#include "game/race/canvasmanager.h"
#include "game/race/gamemanager.h"

namespace {

class ExecutionOrder : public ::testing::Test {
 protected:
  void SetUp() override { sd::FreshStart(); }
  void TearDown() override { sd::ResetAll(); }
};

// Rewrites a real level so that its managers come last, then checks that the runners still took
// their names from the race manager while the scene loaded.
TEST_F(ExecutionOrder, ALevelWhoseManagersComeLastStillHasItsRunnersFindThem) {
  std::string error;
  auto doc = sd::Assets::ReadJson("scenes/levels/dev.json", error);
  ASSERT_TRUE(doc) << error;
  // Move the race manager and the canvas to the end of the file.
  auto& objects = (*doc)["objects"];
  std::vector<nlohmann::json> managers, rest;
  // Splits the list in two while keeping the relative order within each part, so the position of
  // the managers is the one thing that changes.
  for (auto& o : objects)
    (o.value("name", "") == "gamemanager" || o.value("name", "") == "Canvas" ? managers : rest).push_back(o);
  // If the level renames either object, nothing would be moved and the test would prove nothing,
  // so it stops here.
  ASSERT_EQ(managers.size(), 2u);
  // `objects` refers into the document, so this assignment edits the JSON that is loaded below.
  objects = rest;
  for (auto& m : managers) objects.push_back(m);

  auto r = sd::SceneLoader::LoadFromJson(*doc, "dev-managers-last.json");
  ASSERT_TRUE(r.ok) << r.message();
  ASSERT_TRUE(gamemanager::Instance);
  const std::vector<std::string> pool = {"Ana", "Bo",  "Cyd", "Dee", "Eli", "Fay",
                                         "Gus", "Hal", "Ivy", "Jo",  "Kit", "Lu"};
  sd::GameObject* participants = sd::GameObject::Find("partcipants");
  ASSERT_TRUE(participants);
  ASSERT_EQ(participants->transform().childCount(), 4);
  // Child 0 is skipped: three of the four children draw a name.
  for (int i = 1; i < 4; ++i) {
    const std::string& name = participants->transform().GetChild(i)->gameObject().name;
    EXPECT_NE(std::find(pool.begin(), pool.end(), name), pool.end())
        << "runner " << i << " kept its scene name " << name;
  }
  // Twelve names less three runners leaves nine; a runner that copied a name without removing it
  // would leave more.
  EXPECT_EQ(gamemanager::Instance->randomNames.size(), pool.size() - 3)
      << "each runner took its name out of the pool";
  sd::World::Get().Step(1.0 / 60);
  EXPECT_TRUE(canvasmanager::Instance);
}

}  // namespace
