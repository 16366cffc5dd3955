/*
 * Plays a course trigger that has one operation with an argument and one without, then writes the
 * scene back and checks that an argument of an unsupported kind is refused.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/runtime/StandardSystems.h"
#include "engine/spline/SplineFollower.h"
#include "tests/engine/probe.h"

namespace {

// No fixture stands behind this test, so it resets the world itself: at the start, between the two
// loads and at the end.
TEST(SplineTriggerArgument, ACourseEventPassesItsArgumentToEveryComponentThatTakesIt) {
  sd::FreshStart();
  auto r = sd::SceneLoader::LoadFromJson(nlohmann::json::parse(R"({"objects": [
    {"name": "course", "components": [{"type": "SplinePath", "points": [[0, 0, 0], [0, 0, 10]],
      "triggers": [{"percent": 0.5, "operations": [{"op": "Add", "arg": 3}, "Bump"]}]}]},
    {"name": "runner", "components": [{"type": "SplineFollower", "spline": "course", "followSpeed": 10, "follow": true},
                                      {"type": "CoreProbe"}]}]})"));
  ASSERT_TRUE(r.ok) << r.message();
  // One second at speed 10 covers about the whole 10-unit path, well past the trigger at 5 units.
  for (int i = 0; i < 60; ++i) sd::World::Get().Step(1.0 / 60);
  // Add brings 3 and Bump 1; a lost argument or a trigger fired twice would give another sum.
  EXPECT_EQ(sd::World::Get().Find("runner")->GetComponent<sdtest::CoreProbe>()->count, 4);

  // Written back the same way.
  auto doc = sd::SceneWriter::Write(sd::World::Get().Roots());
  EXPECT_EQ(doc["objects"][0]["components"][0]["triggers"][0]["operations"][0],
            (nlohmann::json{{"op", "Add"}, {"arg", 3}}));
  sd::FreshStart();

  auto bad = sd::SceneLoader::LoadFromJson(nlohmann::json::parse(R"({"objects": [
    {"name": "course", "components": [{"type": "SplinePath", "points": [[0, 0, 0], [0, 0, 10]],
      "triggers": [{"percent": 0.5, "operations": [{"op": "Add", "arg": [1]}]}]}]}]})"),
                                           "c.json");
  EXPECT_FALSE(bad.ok);
  EXPECT_NE(bad.message().find("\"arg\" must be a bool, a number or a text"), std::string::npos)
      << bad.message();
  sd::FreshStart();
}

}  // namespace
