// The development course as a level designer would check it: every hazard there, each hit volume
// naming a respawn point, no respawn point under a tunnel or in water, the theme on its materials.
#include <gtest/gtest.h>

#include <charconv>

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/spline/SplinePath.h"
#include "game/hazards/DropStones.h"
#include "game/hazards/balls.h"
#include "game/hazards/glovesObs.h"
#include "game/hazards/laser.h"
#include "game/hazards/materialmanager.h"
#include "game/hazards/punch.h"
#include "game/hazards/refree.h"
#include "game/hazards/squareMoveObs.h"
#include "game/hazards/stickObs.h"
#include "game/hazards/stoneobs.h"
#include "game/hazards/threadmill.h"
#include "game/race/crowd.h"
#include "game/race/gamemanager.h"
#include "tests/hazards/HazardFixture.h"

namespace {

using sd::Vector3;

// Loads the real development level for each test, so these checks fail when an edit to the level's
// data breaks a rule the game depends on.
class DevelopmentCourse : public sdtest::HazardTest {
 protected:
  void SetUp() override {
    // The base reset has to come first, as it would otherwise clear away the level just loaded.
    HazardTest::SetUp();
    auto r = sd::SceneLoader::Load("scenes/levels/dev.json");
    ASSERT_TRUE(r.ok) << r.message();
  }
  template <class T>
  static int Count() {
    int n = 0;
    // Counts objects, not components: two components of one type on the same object add only one.
    for (sd::GameObject* go : sd::World::Get().Objects()) n += go->GetComponent<T>() ? 1 : 0;
    return n;
  }
};

TEST_F(DevelopmentCourse, HoldsEveryHazardAndTheScenery) {
  EXPECT_GE(Count<glovesObs>(), 1);
  EXPECT_GE(Count<punch>(), 1);
  EXPECT_GE(Count<refree>(), 1);
  EXPECT_GE(Count<stickObs>(), 1);
  EXPECT_GE(Count<squareMoveObs>(), 1);
  EXPECT_GE(Count<threadmill>(), 1);
  EXPECT_GE(Count<laser>(), 1);
  EXPECT_GE(Count<stoneobs>(), 1);
  EXPECT_GE(Count<DropStones>(), 2);
  EXPECT_GE(Count<crowd>(), 1);
  // The other hazards have minimums so that a designer can add more, but the theme manager has to
  // be there exactly once.
  EXPECT_EQ(Count<materialmanager>(), 1);
  int controlling = 0, plain = 0;
  for (sd::GameObject* go : sd::World::Get().Objects())
    if (auto* b = go->GetComponent<balls>()) (b->controller ? controlling : plain)++;
  EXPECT_GE(controlling, 1);
  EXPECT_GE(plain, 1);
}

TEST_F(DevelopmentCourse, EveryHitVolumeNamesARespawnPointOutsideTunnelsAndWater) {
  const std::vector<double>& respawn = gamemanager::Instance->respawnPos;
  int volumes = 0;
  for (sd::GameObject* go : sd::GameObject::FindGameObjectsWithTag("enemy")) {
    // Tagged objects without a collider can't hit anybody, so their names are free.
    if (!go->GetComponent<sd::Collider>()) continue;
    ++volumes;
    int number = 0;
    const std::string& name = go->name;
    // The entire name has to be a number from 1 to the count of respawn points. "3" passes if
    // there are three points, while "3b" fails because parsing stops before the end, and "0" fails
    // because numbering starts at 1.
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), number);
    EXPECT_TRUE(ec == std::errc() && end == name.data() + name.size() && number >= 1 &&
                number <= static_cast<int>(respawn.size()))
        << go->path() << " names no respawn point";
  }
  // Without this minimum the loop would pass on a level that has no hit volumes.
  EXPECT_GE(volumes, 8);

  const auto& path = Get<sd::SplinePath>("Course/Path");
  for (size_t i = 0; i < respawn.size(); ++i) {
    // Respawn entries are positions along the course path, so they are turned into world points
    // before being compared with the scenery.
    const Vector3 at = path.Evaluate(respawn[i]);
    for (sd::GameObject* go : sd::World::Get().Objects()) {
      if (go->name.rfind("Tunnel", 0) != 0 && go->name.rfind("Basin", 0) != 0) continue;
      // Treats the object as an upright box whose scale is its full size: a width of 6 around x =
      // 0 covers -3 to 3. Height is ignored, so a point above or below the box counts as inside.
      const Vector3 centre = go->transform().position(), half = go->transform().lossyScale() * 0.5f;
      const bool over = std::fabs(at.x - centre.x) < half.x && std::fabs(at.z - centre.z) < half.z;
      EXPECT_FALSE(over) << "respawn point " << i + 1 << " at z " << at.z << " lies in " << go->name;
    }
  }
}

TEST_F(DevelopmentCourse, TheThemeColoursTheSharedCourseMaterials) {
  // One frame has to pass before the colours are compared.
  Frames(1);
  auto* ground = Obj("RunUp2").GetComponent<sd::MeshRenderer>();
  ASSERT_TRUE(ground && ground->sharedMaterial());
  const materialmanager::Objects* entry = nullptr;
  for (const auto& o : Get<materialmanager>("Theme").materials)
    if (o.Name == "ground") entry = &o;
  ASSERT_NE(entry, nullptr);
  // Both have to be the very same material object; an equal copy would leave the ground's own
  // material uncoloured.
  EXPECT_EQ(entry->mat, ground->sharedMaterial());
  EXPECT_EQ(ground->sharedMaterial()->color, materialmanager::hexToColor(entry->MaterialColor));
  EXPECT_EQ(ground->sharedMaterial()->GetColor("_TopColor"), materialmanager::hexToColor(entry->TopColor));
  EXPECT_EQ(ground->sharedMaterial()->GetColor("_BottomColor"),
            materialmanager::hexToColor(entry->BottomColor));
}

}  // namespace
