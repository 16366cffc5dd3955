/*
 * Checks the list of things to draw that the render system builds from the World, with no graphics
 * backend behind it. A test creates objects, builds a frame through View and reads the batches,
 * figures, shadows, lines or particles of one camera's view. The fixture puts one RenderSystem and
 * one camera into the shared World before each test and resets everything after it. Changes to
 * objects show only in a frame built after them, so tests call View again after each change.
 */
#include <gtest/gtest.h>

#include "engine/anim/StickFigure.h"
#include "engine/core/Reset.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/runtime/StandardSystems.h"

namespace sd {
namespace {

// A render system with no backend, a camera at the origin looking along +z, and helpers.
class RenderListTest : public ::testing::Test {
 protected:
  // FreshStart has to come first, because the system and the camera are then placed in the World
  // it prepares. Both pointers belong to the World and are used only until TearDown.
  void SetUp() override {
    FreshStart();
    render = &World::Get().Install<RenderSystem>({{Phase::Render, 0}});
    Screen::SetSize(800, 600);
    camera = World::Get().CreateObject("Camera")->AddComponent<Camera>();
  }
  void TearDown() override { ResetAll(); }

  // Objects are listed in the order they are made here, which the tests rely on when they index
  // instances. Without a material the renderer is left with a null one, a case the batching test
  // uses on purpose.
  MeshRenderer* Box(const std::string& name, Vector3 at, std::shared_ptr<Material> material = nullptr) {
    GameObject* go = World::Get().CreateObject(name);
    go->transform().setPosition(at);
    std::string error;
    go->AddComponent<MeshFilter>()->mesh = Assets::Load<Mesh>("mesh/box", error);
    auto* r = go->AddComponent<MeshRenderer>();
    r->setSharedMaterial(std::move(material));
    return r;
  }
  // Builds a new frame on every call and returns a reference into the render system's own list, so
  // finish with one view before asking for the next. The check is an EXPECT because gtest's ASSERT
  // macros need a function that returns void.
  const ViewList& View(size_t i = 0) {
    const RenderList& l = render->BuildFrame().scene;
    EXPECT_GT(l.viewCount, i);
    return l.views[i];
  }
  // Objects that share a batch are one entry in the list, so counting visible objects means adding
  // up the instances.
  static size_t Instances(const std::vector<MeshBatch>& batches) {
    size_t n = 0;
    for (const MeshBatch& b : batches) n += b.instances.size();
    return n;
  }

  RenderSystem* render = nullptr;
  Camera* camera = nullptr;
};

TEST_F(RenderListTest, MeshesBatchByMeshTextureAndSurface) {
  auto plain = std::make_shared<Material>();
  auto other = std::make_shared<Material>();
  other->color = {1, 0, 0, 1};
  std::string error;
  auto striped = std::make_shared<Material>();
  striped->mainTexture = Assets::Load<Texture>("tex/stripes", error);
  auto glass = std::make_shared<Material>();
  glass->color = {1, 1, 1, 0.5f};
  auto water = std::make_shared<Material>("water");
  // Even numbers get the red material and odd ones the plain one, so two colours alternate within
  // the batch.
  for (int i = 0; i < 40; ++i) Box("b" + std::to_string(i), {0, 0, 10.0f + i}, i % 2 ? plain : other);
  Box("striped", {1, 0, 10}, striped);
  Box("glass", {-1, 0, 10}, glass);
  Box("water", {-1, 0, 20}, water);
  Box("bare", {0, -1, 10});

  const ViewList& v = View();
  // Forty boxes in two colours are one draw; the textured one is another.
  ASSERT_EQ(v.opaque.size(), 2u);
  // Forty plain or red boxes and the bare one. Colour is stored with each instance and so does not
  // split a batch, while a texture does.
  EXPECT_EQ(v.opaque[0].instances.size(), 41u);
  EXPECT_EQ(v.opaque[1].texture.get(), striped->mainTexture.get());
  // See-through things draw after the rest, the farthest first.
  ASSERT_EQ(v.blended.size(), 2u);
  // The water box stands at z = 20 and the glass one at z = 10, so water comes first although it
  // was created last.
  EXPECT_EQ(v.blended[0].surface, Surface::Water);
  EXPECT_EQ(v.blended[1].surface, Surface::Lit);
  // Instance 1 is box b1, the first with the plain material, whose default colour is white.
  EXPECT_EQ(v.opaque[0].instances[1].color, glm::vec4(1, 1, 1, 1));
  EXPECT_NEAR(v.opaque[0].instances.back().color.x, 0.86f, 0.01f);  // a renderer without material draws grey
}

TEST_F(RenderListTest, OnlyWhatTheCameraSeesIsListed) {
  Box("ahead", {0, 0, 10});
  Box("behind", {0, 0, -10});
  Box("far", {0, 0, 5000});
  // 200 to the side at a depth of 10 is about 87 degrees off the camera's axis.
  Box("aside", {200, 0, 10});
  MeshRenderer* layered = Box("layered", {0, 1, 10});
  layered->gameObject().layer = 5;
  MeshRenderer* disabled = Box("disabled", {0, 2, 10});
  disabled->setEnabled(false);
  MeshRenderer* inactive = Box("inactive", {0, 3, 10});
  inactive->gameObject().SetActive(false);
  EXPECT_EQ(Instances(View().opaque), 2u);  // ahead and layered
  // Clears bit 5 and leaves the others set, so only objects on layer 5 drop out.
  camera->cullingMask = ~(1 << 5);
  EXPECT_EQ(Instances(View().opaque), 1u);
  // A renderer joins again when enabled.
  disabled->setEnabled(true);
  inactive->gameObject().SetActive(true);
  // The box ahead and the two switched on again; the layered one is still masked out.
  EXPECT_EQ(Instances(View().opaque), 3u);
  // No camera, nothing to see.
  camera->setEnabled(false);
  // Reads the count directly, since View expects at least one view to exist.
  EXPECT_EQ(render->BuildFrame().scene.viewCount, 0u);
}

TEST_F(RenderListTest, SmallRoundMeshesDrawTheirCoarseVersion) {
  std::string error;
  auto sphere = Assets::Load<Mesh>("mesh/sphere", error);
  ASSERT_TRUE(sphere && sphere->lod);
  // The coarse version must have less than a third of the full mesh's triangles.
  EXPECT_LT(sphere->lod->triangleCount() * 3, sphere->triangleCount());
  MeshRenderer* near = Box("near", {0, 0, 5});
  // Box assigned the box mesh, which is replaced here before the first frame is built.
  near->GetComponent<MeshFilter>()->mesh = sphere;
  MeshRenderer* far = Box("far", {0, 0, 200});
  far->GetComponent<MeshFilter>()->mesh = sphere;
  const ViewList& v = View();
  // The far sphere is 40 times as far away and so looks 40 times smaller. The full and the coarse
  // mesh are different meshes, so they land in two batches, the near one first as it was created
  // first.
  ASSERT_EQ(v.opaque.size(), 2u);
  EXPECT_EQ(v.opaque[0].mesh, sphere);
  EXPECT_EQ(v.opaque[1].mesh, sphere->lod);
}

TEST_F(RenderListTest, CamerasDrawByDepthWithTheirOwnClearing) {
  Camera* overlay = World::Get().CreateObject("Overlay")->AddComponent<Camera>();
  overlay->depth = 1;
  overlay->clearFlags = CameraClear::DepthOnly;
  // The fixture's camera was created first but has the greater depth, so the order of the views
  // must come from depth and not from creation.
  camera->depth = 5;
  camera->clearFlags = CameraClear::Skybox;
  const RenderList& l = render->BuildFrame().scene;
  ASSERT_EQ(l.viewCount, 2u);
  EXPECT_EQ(l.views[0].camera.clear, CameraClear::DepthOnly);
  EXPECT_EQ(l.views[1].camera.clear, CameraClear::Skybox);
}

TEST_F(RenderListTest, GradientMaterialsShadeTheMeshFromBottomToTop) {
  auto m = std::make_shared<Material>("gradient");
  m->SetColor("_TopColor", {1, 1, 0, 1});
  m->SetColor("_BottomColor", {0, 0, 1, 1});
  m->mainTextureOffset = {0.24f, -0.5f};
  Box("g", {0, 0, 10}, m);
  auto only = std::make_shared<Material>("gradient");
  only->SetColor("_TopColor", {1, 1, 0, 1});  // half a gradient is none
  Box("h", {0, 1, 10}, only);
  const ViewList& v = View();
  // A gradient does not split the batch: its colours and the switch in params.x travel with each
  // instance, so a box with a gradient and one without share a draw.
  ASSERT_EQ(v.opaque.size(), 1u);
  const MeshInstance& g = v.opaque[0].instances[0];
  EXPECT_EQ(g.params.x, 1);
  EXPECT_FLOAT_EQ(g.params.y, -0.5f);
  EXPECT_FLOAT_EQ(g.params.z, 0.5f);
  EXPECT_EQ(g.top, glm::vec4(1, 1, 0, 1));
  EXPECT_EQ(g.bottom, glm::vec4(0, 0, 1, 1));
  // The texture offset is passed on in the first two numbers.
  EXPECT_EQ(g.uv, glm::vec4(0.24f, -0.5f, 1, 1));
  EXPECT_EQ(v.opaque[0].instances[1].params.x, 0);
}

TEST_F(RenderListTest, ShadowsLieOnTheGroundUnderWhatCastsThem) {
  // Stands in for a physics query: flat ground at y = 0 straight below any point whose x is at
  // most 50.
  render->SetGroundProbe([](const Vector3& from, float) -> std::optional<GroundHit> {
    if (from.x > 50) return std::nullopt;  // over the edge: nothing under it
    return GroundHit{{from.x, 0, from.z}, {0, 1, 0}};
  });
  MeshRenderer* low = Box("low", {0, 0.5f, 10});
  MeshRenderer* high = Box("high", {2, 6, 10});
  Box("edge", {60, 0.5f, 60});
  // Its centre is at -0.5 and the box is 1 high, so its top lies exactly at the probe's ground
  // height. It casts nothing, which with the box over the edge leaves two shadows from four boxes.
  Box("ground", {0, -0.5f, 10})->castShadows = false;
  const ViewList& v = View();
  ASSERT_EQ(v.shadows.size(), 2u);
  EXPECT_EQ(glm::vec3(v.shadows[0].center), glm::vec3(0, 0, 10));
  EXPECT_EQ(glm::vec3(v.shadows[1].center), glm::vec3(2, 0, 10));
  // Higher up, fainter and wider.
  EXPECT_LT(v.shadows[1].center.w, v.shadows[0].center.w);
  EXPECT_GT(v.shadows[1].axes.x, v.shadows[0].axes.x);
  (void)low;
  (void)high;
}

TEST_F(RenderListTest, StickFiguresBecomeCapsulesInTheWorld) {
  GameObject* go = World::Get().CreateObject("Runner");
  go->transform().setPosition({1, 0, 10});
  go->transform().setLocalScale({2, 2, 2});
  auto* skin = go->AddComponent<SkinnedMeshRenderer>();
  auto m = std::make_shared<Material>();
  m->color = {0.2f, 0.5f, 0.9f, 1};
  skin->setSharedMaterial(m);
  auto* figure = go->AddComponent<StickFigure>();
  World::Get().Step(1.0 / 60);
  const ViewList& v = View();
  // Torso, four arm and four leg pieces, the shoulders, the hips, the head; and two eyes.
  ASSERT_EQ(v.figures.size(), 12u);
  EXPECT_EQ(v.figureDetails.size(), 2u);
  EXPECT_EQ(v.figures[0].color, glm::vec4(0.2f, 0.5f, 0.9f, 1));
  const StickPose& p = figure->pose();
  const CapsuleInstance& head = v.figures[11];
  // The pose is in the object's own space, so the head is scaled by 2 and then moved by the
  // object's position. The radius takes the same scale.
  EXPECT_NEAR(glm::distance(glm::vec3(head.a), Vector3(1, 0, 10) + p.head * 2.0f), 0, 1e-4);
  EXPECT_NEAR(head.a.w, p.headRadius * 2, 1e-5);
  // A skinned mesh without a figure draws its own mesh.
  std::string error;
  // Its mesh goes into the opaque batches, beside the runner's figure and without changing the
  // count of capsules.
  auto* plain = World::Get().CreateObject("Statue")->AddComponent<SkinnedMeshRenderer>();
  plain->transform().setPosition({0, 0, 10});
  plain->sharedMesh = Assets::Load<Mesh>("mesh/capsule", error);
  const ViewList& w = View();
  ASSERT_EQ(w.opaque.size(), 1u);
  EXPECT_EQ(w.opaque[0].mesh, plain->sharedMesh);
  EXPECT_EQ(w.figures.size(), 12u);

  // A see-through figure (a ghost) is listed apart, eyes and all, with its alpha.
  m->color.a = 0.5f;
  const ViewList& g = View();
  EXPECT_TRUE(g.figures.empty());
  EXPECT_TRUE(g.figureDetails.empty());
  // The 12 body capsules and the 2 eyes end up in one list.
  ASSERT_EQ(g.blendedFigures.size(), 14u);
  for (const CapsuleInstance& c : g.blendedFigures) EXPECT_EQ(c.color.w, 0.5f);
}

// A renderer finds its mesh filter or figure once, and again when they come or go later.
TEST_F(RenderListTest, RenderersFollowTheFiltersAndFiguresTheirObjectGainsAndLoses) {
  std::string error;
  MeshRenderer* box = Box("box", {0, 0, 10});
  auto sphere = Assets::Load<Mesh>("mesh/sphere", error);
  // at() throws when the list is empty, so a missing batch fails the test instead of reading past
  // the end.
  EXPECT_EQ(View().opaque.at(0).mesh, box->GetComponent<MeshFilter>()->mesh);
  // Takes effect at once, so the next frame must already be built without the filter.
  World::Get().DestroyImmediate(box->GetComponent<MeshFilter>());
  EXPECT_TRUE(View().opaque.empty());
  box->gameObject().AddComponent<MeshFilter>()->mesh = sphere;
  EXPECT_EQ(View().opaque.at(0).mesh, sphere);

  GameObject* go = World::Get().CreateObject("Runner");
  go->transform().setPosition({0, 0, 10});
  auto* skin = go->AddComponent<SkinnedMeshRenderer>();
  skin->sharedMesh = Assets::Load<Mesh>("mesh/capsule", error);
  EXPECT_TRUE(View().figures.empty());  // no figure yet: the mesh itself
  go->AddComponent<StickFigure>();
  World::Get().Step(1.0 / 60);
  // Once the figure exists it replaces the capsule mesh, which is still set on the renderer but no
  // longer drawn.
  EXPECT_EQ(View().figures.size(), 12u);
  EXPECT_EQ(View().opaque.size(), 1u);  // only the sphere
  World::Get().DestroyImmediate(go->GetComponent<StickFigure>());
  EXPECT_TRUE(View().figures.empty());
  // With the figure gone the capsule mesh is drawn again, in a second batch beside the sphere's.
  EXPECT_EQ(View().opaque.size(), 2u);
}

TEST_F(RenderListTest, BeamsAndParticlesAreListedInWorldSpace) {
  GameObject* gate = World::Get().CreateObject("Gate");
  gate->transform().setPosition({0, 1, 10});
  auto* beam = gate->AddComponent<LineRenderer>();
  beam->useWorldSpace = false;
  // Three points make two segments. They are relative to the gate at (0, 1, 10), so the first,
  // (-2, 0, 0), is listed at (-2, 1, 10).
  beam->setPositions({{-2, 0, 0}, {0, 0, 0}, {2, 0, 0}});
  beam->startWidth = 0.2f;
  beam->endWidth = 0.1f;
  beam->setColor({1, 0, 0, 1});
  GameObject* fx = World::Get().CreateObject("Confetti");
  fx->transform().setPosition({0, 2, 10});
  auto* ps = fx->AddComponent<ParticleSystem>();
  // No steady emission, so the five particles come from Emit alone.
  ps->emission.rateOverTime = 0;
  ps->startSpeed = 0;
  ps->Emit(5);
  const ViewList& v = View();
  ASSERT_EQ(v.lines.size(), 2u);
  EXPECT_EQ(glm::vec3(v.lines[0].a), glm::vec3(-2, 1, 10));
  EXPECT_EQ(glm::vec3(v.lines[1].b), glm::vec3(2, 1, 10));
  EXPECT_FLOAT_EQ(v.lines[0].a.w, 0.2f);
  // The second segment starts halfway along the beam, where the width is halfway between 0.2 and
  // 0.1.
  EXPECT_FLOAT_EQ(v.lines[1].a.w, 0.15f);
  ASSERT_EQ(v.particles.size(), 5u);
  EXPECT_EQ(v.particles[0].params.y, 0);  // soft puffs
  // A shape is read from the material, and a system without one falls back to puffs.
  ps->material = std::make_shared<Material>();
  ps->material->particleShape = ParticleShape::Confetti;
  EXPECT_EQ(View().particles[0].params.y, 1);  // paper bits
  // The game's confetti asks for them by its material.
  std::string error;
  ps->material = Assets::Load<Material>("confetti", error);
  ASSERT_TRUE(ps->material) << error;
  EXPECT_EQ(View().particles[0].params.y, 1);
}

}  // namespace
}  // namespace sd
