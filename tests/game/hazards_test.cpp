/*
 * Steps the moving obstacles for a known time and compares where they end up with their speed.
 * Scenes are built from inline JSON, in which a component refers to other objects by name. Ten
 * default frames make one second, so expected positions and angles can be read straight from the
 * speeds.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/StandardSystems.h"
#include "game/hazards/punch.h"
#include "game/hazards/stickObs.h"
#include "game/hazards/threadmill.h"

namespace {

class Hazards : public ::testing::Test {
 protected:
  void SetUp() override { sd::FreshStart(); }
  void TearDown() override { sd::ResetAll(); }
  static void Frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) sd::World::Get().Step(dt);
  }
};

TEST_F(Hazards, BarSlidesBetweenItsEndsAtItsSpeed) {
  auto r = sd::SceneLoader::LoadFromJson(nlohmann::json::parse(R"({"objects": [
    {"name": "A", "position": [-2, 0, 0]}, {"name": "B", "position": [2, 0, 0]}, {"name": "Same", "position": [5, 0, 0]},
    {"name": "bar", "components": [{"type": "stickObs", "startPos": "A", "lastPos": "B", "moveSpeed": 2}]},
    {"name": "stuck", "position": [5, 0, 0], "components": [{"type": "stickObs", "startPos": "Same", "lastPos": "Same"}]}]})"));
  ASSERT_TRUE(r.ok) << r.message();
  sd::Transform& bar = sd::World::Get().Find("bar")->transform();
  // Both of its ends name the same object, so it has no distance to travel.
  auto* stuck = sd::World::Get().Find("stuck")->GetComponent<stickObs>();
  Frames(5);  // first towards startPos: 1 unit in 0.5 s
  EXPECT_NEAR(bar.position().x, -1, 1e-4);
  Frames(5);  // arrives at A and turns
  EXPECT_TRUE(bar.gameObject().GetComponent<stickObs>()->change());
  // One second at speed 2 covers two units, from A at -2 back to 0.
  Frames(10);
  EXPECT_NEAR(bar.position().x, 0, 1e-4);
  // Frames are still stepped with the time scale at 0, but they add no game time, so the bar must
  // not move.
  sd::Time::setTimeScale(0);
  Frames(10);
  EXPECT_NEAR(bar.position().x, 0, 1e-4) << "stands still while paused";

  // Coinciding ends: the bar stays and flips every frame.
  const bool before = stuck->change();
  sd::Time::setTimeScale(1);
  Frames(1);
  // One flip a frame: the flag differs after one frame and is back after two.
  EXPECT_NE(stuck->change(), before);
  Frames(1);
  EXPECT_EQ(stuck->change(), before);
  EXPECT_EQ(stuck->transform().position(), sd::Vector3(5, 0, 0));
}

TEST_F(Hazards, PostSpinsAndBeltScrollsItsOwnMaterial) {
  auto r = sd::SceneLoader::LoadFromJson(nlohmann::json::parse(R"({"objects": [
    {"name": "post", "components": [{"type": "punch"}]},
    {"name": "belt", "components": [{"type": "MeshRenderer"}, {"type": "threadmill"}]},
    {"name": "other", "components": [{"type": "MeshRenderer"}]}]})"));
  ASSERT_TRUE(r.ok) << r.message();
  auto shared = std::make_shared<sd::Material>();
  auto* belt = sd::World::Get().Find("belt")->GetComponent<sd::MeshRenderer>();
  auto* other = sd::World::Get().Find("other")->GetComponent<sd::MeshRenderer>();
  // Both renderers get the same material, so a scroll written to the shared one would move the
  // other object's texture too.
  belt->setSharedMaterial(shared);
  other->setSharedMaterial(shared);
  Frames(10);
  // The offset reached after one second; `material()` yields the belt's own material, separate
  // from the shared one checked below.
  EXPECT_NEAR(belt->material()->mainTextureOffset.x, 0.24f, 1e-6);
  EXPECT_NEAR(belt->material()->mainTextureOffset.y, -0.2f, 1e-4);
  EXPECT_EQ(shared->mainTextureOffset, sd::Vector2(0, 0)) << "the shared material is left alone";
  const sd::Vector3 e = sd::World::Get().Find("post")->transform().eulerAngles();
  // The post turns by -140 degrees in one second, which reads back as 220 in the 0 to 360 range.
  EXPECT_NEAR(e.y, 360 - 140, 0.05);
}

}  // namespace
