/*
 * Checks how renderers share or copy materials, how material descriptions are read from JSON, and
 * how the main camera is chosen and projects points. Each test builds its objects in a fresh world
 * that the fixture resets afterwards. The renderer test follows changes through a shared material
 * and through a renderer's own copy. The description test writes its files to a temporary folder
 * and points the asset root there, so it has to put the root back and clear the cache before it
 * ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/runtime/StandardSystems.h"

namespace sd {
namespace {

class MaterialTest : public ::testing::Test {
 protected:
  void SetUp() override { sd::FreshStart(); }
  void TearDown() override { sd::ResetAll(); }
  Renderer* MakeRenderer(const std::string& name, const std::shared_ptr<Material>& m, bool skinned = false) {
    GameObject* go = World::Get().CreateObject(name);
    // The casts give both branches one type; pointers to two different component classes have no
    // common type for the conditional operator.
    Renderer* r = skinned ? static_cast<Renderer*>(go->AddComponent<SkinnedMeshRenderer>())
                          : static_cast<Renderer*>(go->AddComponent<MeshRenderer>());
    r->setSharedMaterial(m);
    return r;
  }
};

TEST_F(MaterialTest, OwnCopyChangesOneRendererSharedChangesReachTheOthers) {
  auto track = std::make_shared<Material>();
  track->name = "track";
  Renderer* a = MakeRenderer("belt", track);
  Renderer* b = MakeRenderer("ball", track);
  Renderer* c = MakeRenderer("runner", track, true);

  // The first call copies the shared material for this renderer alone. From then on the copy is
  // the active material, while the shared one stays assigned and unchanged.
  auto own = a->material();
  EXPECT_EQ(a->material(), own);  // made once
  own->color = {1, 0, 0, 1};
  own->mainTextureOffset = {0.24f, -0.5f};
  EXPECT_EQ(track->color, Color::white());
  EXPECT_EQ(track->mainTextureOffset, Vector2(0, 0));
  EXPECT_EQ(a->sharedMaterial(), track);
  EXPECT_EQ(a->activeMaterial(), own.get());
  EXPECT_EQ(b->activeMaterial(), track.get());

  track->SetColor("_TopColor", {0, 1, 0, 1});
  EXPECT_EQ(b->activeMaterial()->GetColor("_TopColor"), (Color{0, 1, 0, 1}));
  EXPECT_EQ(c->activeMaterial()->GetColor("_TopColor"), (Color{0, 1, 0, 1}));
  EXPECT_FALSE(a->activeMaterial()->HasColor("_TopColor"));  // the copy was taken before

  // This copy is taken after the change to "_TopColor", unlike the first renderer's, and turning
  // it blue must leave the shared material white.
  c->material()->SetColor("_Color", {0, 0, 1, 1});  // "_Color" is the main colour
  EXPECT_EQ(c->activeMaterial()->color, (Color{0, 0, 1, 1}));
  EXPECT_EQ(b->activeMaterial()->color, Color::white());

  auto skin = std::make_shared<Material>();
  a->setMaterial(skin);  // a new material drops the copy
  EXPECT_FALSE(a->hasMaterialInstance());
  EXPECT_EQ(a->activeMaterial(), skin.get());
}

TEST_F(MaterialTest, ReadsDescriptionsByName) {
  const auto root = std::filesystem::temp_directory_path() / "sd_material_test";
  std::filesystem::create_directories(root / "materials");
  // The unnamed stream is destroyed at the end of the statement, which closes the file, so its
  // contents are complete before anything is loaded.
  std::ofstream(root / "materials/belt.json")
      << R"({"shader": "gradient", "color": "#FF000080", "texture": "tex/stripes", "textureOffset": [0.24, 0],
            "colors": {"_TopColor": [1, 1, 1], "_BottomColor": "#000000"}, "floats": {"_Glossiness": 0.5},
            "particleShape": "Confetti"})";
  std::ofstream(root / "materials/bad.json")
      << R"({"color": "red", "texture": "tex/nothing", "shine": 1, "particleShape": "Glitter"})";
  const std::string oldRoot = Assets::Root();
  Assets::SetRoot(root.string());
  // Without this, a material loaded earlier under the old root could be returned in place of the
  // files written above.
  Assets::ClearCache();

  std::string error;
  auto belt = Assets::Load<Material>("belt", error);
  ASSERT_TRUE(belt) << error;
  EXPECT_EQ(belt->shader, "gradient");
  // The last two hex digits are the alpha: 80 is 128, so about 0.502.
  EXPECT_NEAR(belt->color.a, 128 / 255.0f, 1e-6);
  // No file is written for this texture, yet it must be found, whereas "tex/nothing" in the other
  // description must be reported.
  ASSERT_TRUE(belt->mainTexture);
  EXPECT_EQ(belt->mainTexture->name, "tex/stripes");
  EXPECT_EQ(belt->mainTextureOffset, Vector2(0.24f, 0));
  EXPECT_EQ(belt->GetColor("_BottomColor"), Color::black());
  EXPECT_EQ(belt->GetFloat("_Glossiness"), 0.5f);
  EXPECT_EQ(belt->particleShape, ParticleShape::Confetti);
  EXPECT_EQ(Material().particleShape, ParticleShape::Puff);
  EXPECT_EQ(Assets::Load<Material>("materials/belt.json", error)->shader, "gradient");

  EXPECT_FALSE(Assets::Load<Material>("bad", error));
  // One failed load has to name the file and all of its mistakes together, not just the first it
  // meets.
  for (const char* part : {"materials/bad.json", "'color'", "tex/nothing", "unknown key \"shine\"",
                           "'particleShape': expected one of Puff, Confetti, found \"Glitter\""})
    EXPECT_NE(error.find(part), std::string::npos) << part << " in " << error;
  EXPECT_FALSE(Assets::Load<Material>("missing", error));
  EXPECT_NE(error.find("materials/missing.json"), std::string::npos) << error;

  Assets::SetRoot(oldRoot);
  Assets::ClearCache();
  std::filesystem::remove_all(root);
}

TEST_F(MaterialTest, MainCameraIsTheFirstEnabledOneOnAnActiveTaggedObject) {
  EXPECT_EQ(Camera::main(), nullptr);
  GameObject* untagged = World::Get().CreateObject("ui camera");
  untagged->AddComponent<Camera>();
  GameObject* off = World::Get().CreateObject("off");
  off->tag = "MainCamera";
  off->AddComponent<Camera>();
  off->SetActive(false);
  GameObject* disabled = World::Get().CreateObject("disabled");
  disabled->tag = "MainCamera";
  disabled->AddComponent<Camera>()->setEnabled(false);
  GameObject* race = World::Get().CreateObject("race");
  race->tag = "MainCamera";
  Camera* cam = race->AddComponent<Camera>();
  // The three cameras made earlier are passed over: one has no tag, one sits on an inactive object
  // and one is disabled. Once the inactive object is switched on, its camera wins because it was
  // created before this one.
  EXPECT_EQ(Camera::main(), cam);
  off->SetActive(true);
  EXPECT_EQ(Camera::main(), off->GetComponent<Camera>());

  // Something straight ahead lands in the middle of the screen.
  race->transform().setPosition({0, 2, -5});
  // The camera looks along +z from z = -5, so a point at z = 5 is 10 ahead, which is the z
  // returned. The x and y are in pixels, with the middle at (540, 960) on a screen of 1080 by
  // 1920.
  const Vector3 p = cam->WorldToScreenPoint({0, 2, 5});
  EXPECT_NEAR(p.x, 540, 1e-2);
  EXPECT_NEAR(p.y, 960, 1e-2);
  EXPECT_NEAR(p.z, 10, 1e-4);
  EXPECT_GT(cam->WorldToScreenPoint({1, 2, 5}).x, 540);  // +x is to the right
}

}  // namespace
}  // namespace sd
