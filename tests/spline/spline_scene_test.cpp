/*
 * Loads spline courses from scene JSON, steps the world and checks that the follower runs the
 * path's operations on its own object's probe. CourseScene supplies the document and ExpectCourse
 * checks a load of it; the round trip makes that check twice, the second time on what the writer
 * produced. The error cases spoil one name in the same document, and the last test plays the demo
 * scene from its file.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/core/Scene.h"
#include "engine/runtime/StandardSystems.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplinePath.h"
#include "tests/spline/SplineProbe.h"

namespace {

using sd::json;
using sd::SplineFollower;
using sd::SplinePath;
using sd::Vector3;

class SplineSceneTest : public ::testing::Test {
 protected:
  void SetUp() override { sd::FreshStart(); }
  void TearDown() override { sd::ResetAll(); }
};

// The triggers stand out of percent order, 0.6 before 0.25, so the list order that ExpectCourse
// checks differs from the order in which they fire.
json CourseScene() {
  return json::parse(R"({"objects": [
    {"name": "level", "children": [
      {"name": "course", "position": [0, 0, 5],
       "components": [{"type": "SplinePath", "points": [[0, 0, 0], [0, 0, 10], [6, 0, 18], [6, 0, 30]],
                       "triggers": [{"percent": 0.6, "operations": ["Exit"]},
                                    {"percent": 0.25, "operations": ["Enter", "Exit"], "name": "tunnel"}],
                       "endOperation": "OnPathEnd"}]}]},
    {"name": "runner",
     "components": [{"type": "SplineFollower", "spline": "level/course", "followSpeed": 12.5, "follow": false,
                     "offset": [1.5, 6.02], "applyRotationY": false, "startPercent": 0.1},
                    {"type": "SplineProbe"}]}
  ]})");
}

// An ASSERT that fails in here leaves only this helper; the calling test carries on.
void ExpectCourse(const sd::SceneLoadResult& r) {
  ASSERT_TRUE(r.ok) << r.message();
  auto* path = sd::World::Get().Find("level/course")->GetComponent<SplinePath>();
  auto* follower = sd::World::Get().Find("runner")->GetComponent<SplineFollower>();
  ASSERT_TRUE(path && follower);
  EXPECT_EQ(path->points().size(), 4u);
  EXPECT_EQ(path->points()[2], Vector3(6, 0, 18));
  ASSERT_EQ(path->triggers.size(), 2u);
  EXPECT_EQ(path->triggers[1].percent, 0.25);
  EXPECT_EQ(path->triggers[1].operations, (std::vector<sd::OperationName>{"Enter", "Exit"}));
  EXPECT_EQ(path->triggers[1].name, "tunnel");
  EXPECT_EQ(path->endOperation, sd::OperationName("OnPathEnd"));
  EXPECT_EQ(follower->spline.get(), path);
  EXPECT_EQ(follower->followSpeed, 12.5f);
  EXPECT_FALSE(follower->follow());
  EXPECT_EQ(follower->motion().offset, sd::Vector2(1.5f, 6.02f));
  EXPECT_FALSE(follower->motion().applyRotationY);
  EXPECT_EQ(follower->clampedPercent(), 0.1);
}

TEST_F(SplineSceneTest, ACourseRoundTripsThroughAScene) {
  ExpectCourse(sd::SceneLoader::LoadFromJson(CourseScene(), "course.json"));
  const json written = sd::SceneWriter::Write(sd::World::Get().Roots());
  // The first world has to go before the reload, or the lookups by name could find its objects
  // instead of those built from the written document.
  sd::FreshStart();
  ExpectCourse(sd::SceneLoader::LoadFromJson(written, "written.json"));

  // And the loaded course runs: the triggers reach the runner's probe in percent order.
  auto* follower = sd::World::Get().Find("runner")->GetComponent<SplineFollower>();
  auto* probe = follower->GetComponent<SplineProbe>();
  // The scene loads with follow set to false, so the runner stays put until this call.
  follower->SetFollow(true);
  // 600 steps are ten seconds. The straight pieces between the points add up to 10 + 10 + 12 = 32
  // units, so at speed 12.5 the end is reached with time to spare.
  for (int i = 0; i < 600; ++i) sd::World::Get().Step(1.0 / 60);
  // The start at 0.1 lies before both triggers: 0.25 gives Enter and Exit, 0.6 gives the second
  // Exit, and the end operation comes last.
  EXPECT_EQ(probe->ops(), (std::vector<std::string>{"Enter", "Exit", "Exit", "OnPathEnd"}));
  // The last point (6, 0, 30) plus the course's own z of 5 is (6, 0, 35); the offset then adds 1.5
  // to x and 6.02 to y.
  EXPECT_NEAR(glm::length(follower->transform().position() - Vector3(7.5f, 6.02f, 35)), 0, 1e-3);
}

TEST_F(SplineSceneTest, AnOperationNoTypeHasIsALoadError) {
  struct Case {
    const char* what;
    json::json_pointer at;
    const char* field;
  };
  const Case cases[] = {
      {"trigger operation", json::json_pointer("/objects/0/children/0/components/0/triggers/1/operations/1"),
       "SplinePath.triggers[1].operations[1]"},
      {"end operation", json::json_pointer("/objects/0/children/0/components/0/endOperation"),
       "SplinePath.endOperation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sd::FreshStart();
    json scene = CourseScene();
    // Overwrites one valid name in a new copy of the document, so the single error expected below
    // can only be about that name.
    scene[c.at] = "CrawlEnterr";
    const sd::SceneLoadResult r = sd::SceneLoader::LoadFromJson(scene, "level3.json");
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.errors.size(), 1u) << r.message();
    const std::string& e = r.errors[0];
    for (const char* part : {"level3.json", "level/course", c.field, "'CrawlEnterr'"})
      EXPECT_NE(e.find(part), std::string::npos) << part << " not in: " << e;
    EXPECT_TRUE(sd::World::Get().Objects().empty());  // refused whole
  }
}

TEST_F(SplineSceneTest, TheDemoSceneLoadsAndRunsToTheEnd) {
  // Capturing starts before the load, so the two lines expected below include whatever loading
  // logs.
  sd::LogCapture log;
  const sd::SceneLoadResult r = sd::SceneLoader::Load("demo/spline_demo.json");
  ASSERT_TRUE(r.ok) << r.message();
  auto* follower = sd::World::Get().Find("runner")->GetComponent<SplineFollower>();
  ASSERT_TRUE(follower && follower->spline);
  // Stops as soon as the follower does, and after ten seconds at the latest, so a course that
  // never ends fails the checks below instead of hanging.
  for (int i = 0; i < 60 * 10 && follower->follow(); ++i) sd::World::Get().Step(1.0 / 60);
  EXPECT_EQ(follower->clampedPercent(), 1.0);
  EXPECT_FALSE(follower->follow());  // the end operation switched it off
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_TRUE(log.contains("runner: spline percent 0.25"));
}

}  // namespace
