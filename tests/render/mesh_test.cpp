/*
 * Checks the engine's generated meshes, textures and sprites, and the two components that hold
 * line and particle data, without drawing anything. Assets are asked for by name through
 * Assets::Load, which yields nothing and fills an error text for an unknown name; the returned
 * data is then read directly. The sprite atlas is one shared object, so a sprite added by one test
 * changes what later lookups see. The line and particle test steps the shared World by hand and
 * calls FreshStart at both ends.
 */
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/runtime/StandardSystems.h"
#include "engine/ui/SpriteAtlas.h"

namespace sd {
namespace {

// Each case goes through the same checks: array sizes, then bounds, then the winding of every
// triangle against its normals and, for closed shapes, against an inner point. The ASSERTs leave
// the whole test at the first failure, so later shapes are not tried then.
TEST(ProceduralMesh, EveryMeshIsWellFormedAndFacesOutwards) {
  struct Case {
    const char* name;
    Vector3 min, max;
    bool closed;     // faces point away from an inner point
    // Rows that leave this out get the origin. The wedge names its own point, because a face whose
    // plane passes through the inner point gives a dot product of 0, which counts as wrong.
    Vector3 inside;  // that point
  };
  const Case cases[] = {
      {"mesh/box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
      {"mesh/sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
      {"mesh/capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
      {"mesh/cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
      {"mesh/wedge", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true, {0, -0.2f, 0.2f}},
      {"mesh/plane", {-5, 0, -5}, {5, 0, 5}, false},
      {"mesh/quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false},
      {"mesh/crown", {-0.5f, 0, -0.47553f}, {0.5f, 0.88f, 0.47553f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto m = Assets::Load<Mesh>(c.name, error);
    ASSERT_TRUE(m) << error;
    ASSERT_GT(m->triangleCount(), 0u);
    ASSERT_EQ(m->indices.size() % 3, 0u);
    ASSERT_EQ(m->normals.size(), m->vertexCount());
    ASSERT_EQ(m->uvs.size(), m->vertexCount());
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(m->boundsMin()[i], c.min[i], 1e-5);
      EXPECT_NEAR(m->boundsMax()[i], c.max[i], 1e-5);
    }
    int wrong = 0;
    for (size_t t = 0; t < m->indices.size(); t += 3) {
      const auto ia = m->indices[t], ib = m->indices[t + 1], ic = m->indices[t + 2];
      // Must come before the lookups below, which use the indices unchecked.
      ASSERT_LT(std::max({ia, ib, ic}), m->vertexCount());
      const Vector3 a = m->positions[ia], b = m->positions[ib], cc = m->positions[ic];
      // The cross product follows the winding: a = (0,0,0), b = (1,0,0), c = (0,1,0) gives
      // (0,0,1). Its length is twice the triangle's area.
      const Vector3 face = glm::cross(b - a, cc - a);
      // A triangle without area has no direction, and its dot product of 0 would be counted as
      // wrong.
      if (glm::length(face) < 1e-9f) continue;  // a pole's sliver
      // Only the sign of the dot product matters, so the sum need not be divided by three.
      const Vector3 n = m->normals[ia] + m->normals[ib] + m->normals[ic];
      if (glm::dot(face, n) <= 0) ++wrong;
      // The vector from the inner point to the triangle's centre must agree with the face. A
      // triangle that fails both tests adds 2, so the total counts failed checks rather than
      // triangles.
      if (c.closed && glm::dot(face, (a + b + cc) / 3.0f - c.inside) <= 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    for (const Vector3& n : m->normals) EXPECT_NEAR(glm::length(n), 1, 1e-4);
  }
  std::string error;
  EXPECT_FALSE(Assets::Load<Mesh>("mesh/torus", error));
  EXPECT_NE(error.find("mesh/torus"), std::string::npos);
}

TEST(ProceduralTexture, PatternsAlternateAsNamed) {
  std::string error;
  auto stripes = Assets::Load<Texture>("tex/stripes", error);
  auto checks = Assets::Load<Texture>("tex/checks", error);
  auto gradient = Assets::Load<Texture>("tex/gradient", error);
  auto bands = Assets::Load<Texture>("tex/bands", error);
  ASSERT_TRUE(stripes && checks && gradient && bands) << error;
  // Four bytes for each pixel: red, green, blue and alpha.
  EXPECT_EQ(stripes->pixels().size(), static_cast<size_t>(stripes->width() * stripes->height() * 4));
  EXPECT_EQ(stripes->GetPixel(0, 0), stripes->GetPixel(0, 40));  // stripes run along y
  EXPECT_NE(stripes->GetPixel(0, 0), stripes->GetPixel(8, 0));   // and alternate along x
  EXPECT_EQ(bands->GetPixel(0, 0), bands->GetPixel(40, 0));      // bands run along x
  EXPECT_NE(bands->GetPixel(0, 0), bands->GetPixel(0, 8));       // and alternate along y
  // Eight pixels along both axes changes the colour twice, which gives the first colour back;
  // eight along x alone changes it once.
  EXPECT_EQ(checks->GetPixel(0, 0), checks->GetPixel(8, 8));
  EXPECT_NE(checks->GetPixel(0, 0), checks->GetPixel(8, 0));
  EXPECT_EQ(gradient->GetPixel(0, 0), (Rgba8{0, 0, 0, 255}));
  EXPECT_EQ(gradient->GetPixel(0, gradient->height() - 1), (Rgba8{255, 255, 255, 255}));
}

TEST(ProceduralTexture, AnUnshownTextureIsDrawnOnlyWhenItsPixelsAreFirstUsed) {
  int paints = 0;
  // The painter writes through the texture it is handed, and that inner SetPixel must not start a
  // second paint.
  Texture t(4, 2, [&](Texture& self) {
    ++paints;
    self.SetPixel(1, 1, {9, 8, 7, 6});
  });
  // The size is known from the constructor, so asking for it does not paint.
  EXPECT_EQ(t.width(), 4);
  EXPECT_EQ(paints, 0);
  EXPECT_EQ(t.GetPixel(1, 1), (Rgba8{9, 8, 7, 6}));
  // 4 x 2 pixels of 4 bytes make 32.
  EXPECT_EQ(t.pixels().size(), 32u);
  // A write after the first paint keeps its value, since the painter does not run again over it.
  t.SetPixel(0, 0, {1, 1, 1, 1});
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(t.GetPixel(0, 0), (Rgba8{1, 1, 1, 1}));
}

TEST(SpriteAtlasTest, SpritesArePackedApartAndDrawnWhereExpected) {
  const SpriteAtlas& atlas = SpriteAtlas::Get();
  const auto names = atlas.Names();
  ASSERT_GE(names.size(), 15u);
  for (size_t i = 0; i < names.size(); ++i) {
    auto a = atlas.Find(names[i]);
    EXPECT_EQ(a->texture, atlas.texture());
    EXPECT_LE(a->x + a->width, atlas.texture()->width()) << names[i];
    EXPECT_LE(a->y + a->height, atlas.texture()->height()) << names[i];
    for (size_t j = i + 1; j < names.size(); ++j) {
      auto b = atlas.Find(names[j]);
      // Two rectangles are apart if one ends at or before the start of the other on either axis.
      // Touching is allowed: x 0 with width 16 and x 16 are apart.
      const bool apart = a->x + a->width <= b->x || b->x + b->width <= a->x || a->y + a->height <= b->y ||
                         b->y + b->height <= a->y;
      EXPECT_TRUE(apart) << names[i] << " overlaps " << names[j];
    }
  }
  // Alpha at points of a sprite given as fractions of its size.
  auto alpha = [&](const char* name, float fx, float fy) {
    auto s = atlas.Find(name);
    // Scaling by size - 1 keeps a fraction of 1 on the last pixel. With a width of 64, 0.5 gives
    // 31.5, cut to 31.
    return atlas.texture()
        ->GetPixel(s->x + static_cast<int>(fx * (s->width - 1)),
                   s->y + static_cast<int>(fy * (s->height - 1)))
        .a;
  };
  EXPECT_EQ(alpha("ui/circle", 0.5f, 0.5f), 255);
  EXPECT_EQ(alpha("ui/circle", 0, 0), 0);
  EXPECT_EQ(alpha("ui/round_rect", 0.5f, 0), 255);
  EXPECT_EQ(alpha("ui/round_rect", 0, 0), 0);  // rounded corner
  EXPECT_EQ(alpha("ui/ring", 0.5f, 0.5f), 0);
  EXPECT_EQ(alpha("ui/ring", 0.5f, 0.98f), 255);
  std::string error;
  EXPECT_EQ(Assets::Load<Sprite>("ui/circle", error), atlas.Find("ui/circle"));
  EXPECT_FALSE(Assets::Load<Sprite>("ui/nothing", error));
  // The message must quote the missing name and also mention a sprite that does exist.
  EXPECT_NE(error.find("\"ui/nothing\""), std::string::npos) << error;
  EXPECT_NE(error.find("ui/round_rect"), std::string::npos) << error;
}

TEST(SpriteAtlasTest, AddedSpritesArePackedAfterTheEnginesAndRefusedTwice) {
  const SpriteAtlas& atlas = SpriteAtlas::Get();
  const auto before = atlas.Names().size();
  const auto oldTexture = atlas.texture();
  // The box covers the left half in fractions of the sprite, so columns 0 to 7 of 16 are red and
  // the rest stay clear.
  SpriteAtlas::Add({"test/half", 16, 8, shapes::Fill(shapes::Box({0, 0}, {0.5f, 1}), Color{1, 0, 0, 1})});
  {
    LogCapture log(LogLevel::Error);
    SpriteAtlas::Add({"test/half", 4, 4, shapes::Fill(shapes::Disc({0.5f, 0.5f}, 0.5f))});
    SpriteAtlas::Add({"test/huge", 4096, 4, shapes::Fill(shapes::Disc({0.5f, 0.5f}, 0.5f))});
    EXPECT_TRUE(log.contains("\"test/half\" is added twice")) << testing::PrintToString(log.lines());
    EXPECT_TRUE(log.contains("\"test/huge\" is refused")) << testing::PrintToString(log.lines());
  }
  // Drawn again in place: the reference above now sees the new sprite.
  EXPECT_EQ(&SpriteAtlas::Get(), &atlas);
  // Three calls to Add raise the count by one: the repeated name and the oversized sprite leave
  // nothing behind.
  EXPECT_EQ(atlas.Names().size(), before + 1);
  // Adding a sprite replaces the texture object, so one fetched earlier is no longer the atlas's
  // current one.
  EXPECT_NE(atlas.texture(), oldTexture);
  auto half = atlas.Find("test/half");
  ASSERT_TRUE(half);
  EXPECT_EQ(half->width, 16);
  EXPECT_EQ(half->texture, atlas.texture());
  EXPECT_EQ(atlas.texture()->GetPixel(half->x + 2, half->y + 4), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(atlas.texture()->GetPixel(half->x + 13, half->y + 4).a, 0);
  // Packed apart from the engine's, which stay where the new layout puts them.
  const auto white = atlas.Find("ui/white");
  ASSERT_TRUE(white);
  // The comparisons are strict here, so at least one empty pixel must lie between the two sprites.
  EXPECT_TRUE(white->x + white->width < half->x || half->x + half->width < white->x ||
              white->y + white->height < half->y || half->y + half->height < white->y);
  EXPECT_EQ(atlas.texture()->GetPixel(white->x + 4, white->y + 4), (Rgba8{255, 255, 255, 255}));
}

TEST(LineAndParticles, PositionsAndEmission) {
  sd::FreshStart();
  GameObject* go = World::Get().CreateObject("laser");
  auto* line = go->AddComponent<LineRenderer>();
  line->setPositionCount(2);
  line->SetPosition(1, {0, 1, 10});
  {
    LogCapture log;
    // With two positions the valid indices are 0 and 1. The call is logged and leaves the list as
    // it was.
    line->SetPosition(2, {1, 1, 1});
    EXPECT_TRUE(log.contains("SetPosition(2)"));
  }
  EXPECT_EQ(line->positions(), (std::vector<Vector3>{{0, 0, 0}, {0, 1, 10}}));

  auto* ps = go->AddComponent<ParticleSystem>();  // plays on creation
  ps->emission.rateOverTime = 60;
  EXPECT_TRUE(ps->isPlaying());
  // 30 steps of 1/60 s are half a second, and 60 particles a second make about 30; the tolerance
  // of 1 allows for rounding at the ends.
  for (int i = 0; i < 30; ++i) World::Get().Step(1.0 / 60);
  EXPECT_NEAR(ps->particleCount(), 30, 1);
  ps->emission.enabled = false;
  for (int i = 0; i < 30; ++i) World::Get().Step(1.0 / 60);
  EXPECT_LE(ps->particleCount(), 30);
  // Emission is switched on again before Stop, so that it is Stop alone that keeps new particles
  // from appearing.
  ps->emission.enabled = true;
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  for (int i = 0; i < 70; ++i) World::Get().Step(1.0 / 60);
  EXPECT_EQ(ps->particleCount(), 0);  // the live ones lived out their lifetime, no new ones
  // Set while no particle is alive, so the one read below was born with this size.
  ps->startSize = 0.2f;
  ps->Play();
  World::Get().Step(1.0 / 60);
  ASSERT_GT(ps->particleCount(), 0);
  EXPECT_EQ(ps->particles().back().size, 0.2f);
  sd::FreshStart();
}

}  // namespace
}  // namespace sd
