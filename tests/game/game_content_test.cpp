// The game's own content made by code reaches the engine through its name registries: the crown
// mesh, the finish line's texture and the runners' clips are the game's, and the engine's
// messages for an unknown name list what is registered.
#include <gtest/gtest.h>

#include "engine/anim/StickPose.h"
#include "engine/core/Assets.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace {

TEST(GameContent, TheCrownAndTheFinishAreMadeByTheirNames) {
  std::string error;
  auto crown = sd::Assets::Load<sd::Mesh>("mesh/crown", error);
  ASSERT_TRUE(crown) << error;
  EXPECT_EQ(crown->name, "mesh/crown");
  // The crown stands on y = 0, is one unit wide and 0.88 high.
  EXPECT_NEAR(crown->boundsMin().y, 0, 1e-5);
  EXPECT_NEAR(crown->boundsMax().x - crown->boundsMin().x, 1, 0.01);
  EXPECT_NEAR(crown->boundsMax().y, 0.88, 0.01);

  auto finish = sd::Assets::Load<sd::Texture>("tex/finish", error);
  ASSERT_TRUE(finish) << error;
  EXPECT_EQ(finish->width(), 2);
  EXPECT_FALSE(finish->filterLinear) << "the chequers stay sharp";
  // Equal on the diagonal and different side by side is what makes the 2 wide texture a chequer.
  EXPECT_EQ(finish->GetPixel(0, 0), finish->GetPixel(1, 1));
  EXPECT_NE(finish->GetPixel(0, 0), finish->GetPixel(1, 0));
}

TEST(GameContent, AnUnknownNameIsRefusedWithEveryRegisteredName) {
  std::string error;
  EXPECT_FALSE(sd::Assets::Load<sd::Mesh>("mesh/nope", error));
  // The whole message is compared, so registering another mesh means adding it here, in
  // alphabetical order. Names from the engine and from the game share the one list.
  EXPECT_EQ(error,
            "no mesh \"mesh/nope\" (procedural meshes: mesh/box, mesh/capsule, mesh/crown, mesh/cylinder, "
            "mesh/plane, mesh/quad, mesh/sphere, mesh/wedge)");
  EXPECT_FALSE(sd::Assets::Load<sd::Texture>("tex/nope", error));
  EXPECT_EQ(error,
            "no texture \"tex/nope\" (procedural textures: tex/bands, tex/checks, tex/finish, tex/gradient, "
            "tex/stripes, tex/white)");
}

TEST(GameContent, ASecondRecipeUnderATakenNameLeavesTheFirst) {
  // The first crown is kept so that its positions can be compared after a box was offered under
  // the same name.
  const auto crown = sd::MeshRecipes::Make("mesh/crown");
  sd::MeshRecipes::Add("mesh/crown", [] { return sd::meshes::Box(); });
  EXPECT_EQ(sd::MeshRecipes::Make("mesh/crown")->positions, crown->positions);

  sd::TextureRecipes::Add("tex/finish", [] { return sd::textures::Solid(1, 1, sd::Color::white()); });
  // The second recipe is 1 pixel wide, so a width of 2 shows that the first still answers.
  EXPECT_EQ(sd::TextureRecipes::Make("tex/finish")->width(), 2);

  // Sampled before the second "Run" is added, at the same time of 0.3 as afterwards, so any
  // difference could come only from the clip.
  const float lean = sd::ClipPose("Run", 0.3f).lean;
  sd::StickClips::Add(
      "Run", [](float) { return sd::StickAngles{}; }, true);
  EXPECT_EQ(sd::ClipPose("Run", 0.3f).lean, lean);
  EXPECT_GT(lean, 0) << "the runner leans into its run";
}

}  // namespace
